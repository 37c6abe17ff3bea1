// Names of the 32 outputs: the master pair, then one pair per pad.
#pragma once

#include "vst2/vst2.h"

struct PluginInstance;

// index 0..31.
void fillOutputProperties(const PluginInstance& instance, int index, VstPinProperties& properties);
