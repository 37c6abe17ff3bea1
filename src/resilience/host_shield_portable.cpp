#include "resilience/host_shield.h"

#include <xmmintrin.h>

#include <cstring>

#include "resilience/shield_guard.h"
#include "resilience/shield_log.h"
#include "shared/entry_points.h"

namespace {

constexpr const char* kDispatcherComponent = "VeskoDispatcher";
constexpr const char* kAudioComponent = "VeskoProcessReplacing";

struct DispatcherCall {
  DispatcherRoutine routine;
  AEffect* effect;
  VstInt32 opcode, index;
  VstIntPtr value;
  void* ptr;
  float opt;
  VstIntPtr result = 0;
  bool threw = false;
  void run() { result = routine(effect, opcode, index, value, ptr, opt); }
};

struct AudioCall {
  AudioRoutine routine;
  AEffect* effect;
  float** outputs;
  int outputCount;
  VstInt32 frames;
  bool threw = false;
  void run() { routine(effect, outputs, outputCount, frames); }
};

struct ChannelSilence {
  float* channel;
  int frames;
  bool threw = false;
  void run() { std::memset(channel, 0, sizeof(float) * static_cast<std::size_t>(frames)); }
};

// During effClose the instance may be half torn down: it is not touched, and the record no
// longer leads to it, so a host that calls again finds a closed effect rather than freed memory.
void answerDispatcherFault(DispatcherCall& call) {
  if (!call.effect || !call.effect->object) return;
  if (call.opcode == effClose) {
    call.effect->object = nullptr;
    call.effect->user = nullptr;
    return;
  }
  tripInstance(call.effect->object,
               call.opcode == effProcessEvents ? ShieldedEntry::midiEvents : ShieldedEntry::dispatcher);
}

}  // namespace

VstIntPtr guardDispatcher(DispatcherRoutine routine, AEffect* effect, VstInt32 opcode, VstInt32 index,
                          VstIntPtr value, void* ptr, float opt) {
  DispatcherCall call{routine, effect, opcode, index, value, ptr, opt};
  ShieldFault fault;
  const bool finished = runShielded(call, fault);
  if (!finished) {
    if (fault.code == kStackOverflowCode) restoreStackGuard();
    answerDispatcherFault(call);
    recordShieldFault(kDispatcherComponent, fault);
  }
  // The event list arrives on the audio thread, which never touches a file; every other request
  // writes what is waiting, except right after a stack overflow, whose stack may still be short.
  if (opcode != effProcessEvents && fault.code != kStackOverflowCode) writeRecordedShieldFaults();
  return finished ? call.result : 0;
}

void guardProcessReplacing(AudioRoutine routine, AEffect* effect, float** outputs, VstInt32 sampleFrames) {
  const int outputCount = usableOutputCount(effect, outputs, sampleFrames);
  if (outputCount == 0) return;
  AudioCall call{routine, effect, outputs, outputCount, sampleFrames};
  // The block's flush-to-zero scope is not unwound by a fault; the host's state comes back here.
  const unsigned int hostControl = _mm_getcsr();
  ShieldFault fault;
  if (runShielded(call, fault)) return;
  _mm_setcsr(hostControl);
  if (fault.code == kStackOverflowCode) restoreStackGuard();
  tripInstance(effect->object, ShieldedEntry::audio);
  silenceOutputs(outputs, outputCount, sampleFrames);
  recordShieldFault(kAudioComponent, fault);
}

void silenceOutputs(float** outputs, int count, int frames) {
  for (int channel = 0; channel < count; ++channel) {
    ChannelSilence silence{outputs[channel], frames};
    ShieldFault ignored;
    runShielded(silence, ignored);
  }
}

VstIntPtr shieldedDispatcher(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                             float opt) {
  return guardDispatcher(dispatchOpcode, effect, opcode, index, value, ptr, opt);
}

void shieldedProcessReplacing(AEffect* effect, float**, float** outputs, VstInt32 sampleFrames) {
  guardProcessReplacing(processAudio, effect, outputs, sampleFrames);
}
