// Without structured exceptions the entry points run unguarded.
#include "resilience/host_shield.h"
#include "shared/entry_points.h"

VstIntPtr shieldedDispatcher(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                             float opt) {
  return dispatchOpcode(effect, opcode, index, value, ptr, opt);
}

void shieldedProcessReplacing(AEffect* effect, float** inputs, float** outputs, VstInt32 sampleFrames) {
  processAudio(effect, inputs, outputs, sampleFrames);
}
