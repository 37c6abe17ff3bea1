// The audio and parameter callbacks of the effect record.
#include <pmmintrin.h>
#include <xmmintrin.h>

#include "engine/render_loop.h"
#include "host/effect_record.h"
#include "host/host_callback.h"
#include "host/plugin_instance.h"
#include "resilience/host_shield.h"

namespace {

// Flush-to-zero and denormals-are-zero for one block; the host's state comes back on every return
// (after a fault, which unwinds no scope, the shield restores it).
class ScopedFlushToZero {
 public:
  // OR-ing keeps the rest of the host's control word, such as its rounding mode and exception
  // masks, and only adds the two denormal modes.
  ScopedFlushToZero() : saved_(_mm_getcsr()) { _mm_setcsr(saved_ | _MM_FLUSH_ZERO_ON | _MM_DENORMALS_ZERO_ON); }
  ~ScopedFlushToZero() { _mm_setcsr(saved_); }
  ScopedFlushToZero(const ScopedFlushToZero&) = delete;
  ScopedFlushToZero& operator=(const ScopedFlushToZero&) = delete;

 private:
  unsigned int saved_;
};

}  // namespace

// The number of leading non-null buffers, capped at kMaxOutputs. The first two are required; a
// null after them ends the count, so with outputs 0, 1, 2 and 4 present the result is 3. Zero
// means there is nothing to render: no instance, no frames or no stereo pair.
int usableOutputCount(AEffect* effect, float** outputs, VstInt32 sampleFrames) {
  if (!instanceOf(effect) || sampleFrames <= 0 || !outputs || !outputs[0] || !outputs[1]) return 0;
  int count = 2;
  while (count < kMaxOutputs && outputs[count] != nullptr) ++count;
  return count;
}

void processAudio(AEffect* effect, float** outputs, int outputCount, VstInt32 sampleFrames) {
  // Not checked for null here, so a caller must already know that the effect has an instance, as a
  // nonzero usableOutputCount shows.
  PluginInstance* instance = instanceOf(effect);
  ScopedFlushToZero flushToZero;
  // Once the shield has tripped, the block is silence and neither the host nor the engine is
  // called.
  if (instance->host.shieldTripped.load(std::memory_order_relaxed)) {
    silenceOutputs(outputs, outputCount, sampleFrames);
    return;
  }
  HostTime time = queryHostTime(*instance);
  if (instance->editor.bypassed.load()) {
    silenceOutputs(outputs, outputCount, sampleFrames);
    return;
  }
  const BlockTransport transport{time.playing, time.tempo, time.positionValid, time.ppqPosition};
  renderBlock(instance->engine, outputs, outputCount, sampleFrames, transport);
}

void setParameterCallback(AEffect* effect, VstInt32 index, float value) {
  PluginInstance* instance = instanceOf(effect);
  if (!instance || !isParameterIndex(index)) return;
  applyParameter(*instance, index, value, false);
}

float getParameterCallback(AEffect* effect, VstInt32 index) {
  PluginInstance* instance = instanceOf(effect);
  if (!instance || !isParameterIndex(index)) return 0.0f;
  return instance->params[index].load();
}
