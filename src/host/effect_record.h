// The AEffect a host receives, and the callbacks it points to.
#pragma once

#include "shared/entry_points.h"
#include "vst2/vst2.h"

struct PluginInstance;

// A zero-filled effect record for the instance, filled in and linked both ways; null when memory runs out.
AEffect* createEffectRecord(PluginInstance& instance);

void setParameterCallback(AEffect* effect, VstInt32 index, float value);
float getParameterCallback(AEffect* effect, VstInt32 index);

inline PluginInstance* instanceOf(AEffect* effect) {
  return effect ? static_cast<PluginInstance*>(effect->object) : nullptr;
}
