// The plug-in's answers to the host, which the host shield wraps: defined in host/, declared here so
// the shield below it needs nothing of host/.
#pragma once

#include "vst2/vst2.h"

VstIntPtr dispatchOpcode(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);
void processAudio(AEffect* effect, float** inputs, float** outputs, VstInt32 sampleFrames);
