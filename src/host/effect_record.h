// The AEffect a host receives, and the callbacks it points to.
#pragma once

#include "vst2/vst2.h"

struct PluginInstance;

// A zero-filled effect record for the instance, filled in and linked both ways.
AEffect* createEffectRecord(PluginInstance& instance);

VstIntPtr dispatchOpcode(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);
void processAudio(AEffect* effect, float** inputs, float** outputs, VstInt32 sampleFrames);
void setParameterCallback(AEffect* effect, VstInt32 index, float value);
float getParameterCallback(AEffect* effect, VstInt32 index);

inline PluginInstance* instanceOf(AEffect* effect) {
  return effect ? static_cast<PluginInstance*>(effect->object) : nullptr;
}
