// The guard around the host's entry points: a fault inside silences the instance
// instead of taking the host down.
#pragma once

#include "vst2/vst2.h"

VstIntPtr shieldedDispatcher(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                             float opt);
void shieldedProcessReplacing(AEffect* effect, float** inputs, float** outputs, VstInt32 sampleFrames);
