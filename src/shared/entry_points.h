// The plug-in's answers to the host, which the host shield wraps: defined in host/, declared here so
// the shield below it needs nothing of host/.
#pragma once

#include "vst2/vst2.h"

VstIntPtr dispatchOpcode(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);
// The audio callback's argument checks and its count of usable outputs, made before the guarded
// region: 0 when the call is to write nothing.
int usableOutputCount(AEffect* effect, float** outputs, VstInt32 sampleFrames);
// The block body, inside the guarded region, into the counted outputs.
void processAudio(AEffect* effect, float** outputs, int outputCount, VstInt32 sampleFrames);

// Where a caught fault came from, which decides what the faulting call may have left counted.
enum class ShieldedEntry { dispatcher, midiEvents, audio, window };
// After a caught fault: silences the instance for good. `instanceObject` is what the host was
// handed for it (an effect's object, the editor window's user data); null does nothing.
void tripInstance(void* instanceObject, ShieldedEntry entry);
