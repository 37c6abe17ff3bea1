// Host MIDI: note-ons 36..51 on any channel strike pads 1..16 at once.
#pragma once

#include "vst2/vst2.h"

struct PluginInstance;

void playMidiEvents(PluginInstance& instance, const VstEvents* events);
