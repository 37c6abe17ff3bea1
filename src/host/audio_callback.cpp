// The audio and parameter callbacks of the effect record.
#include <pmmintrin.h>
#include <xmmintrin.h>

#include <cstring>

#include "engine/render_loop.h"
#include "host/effect_record.h"
#include "host/host_callback.h"
#include "host/plugin_instance.h"

namespace {

// Flush-to-zero and denormals-are-zero for one block; the host's state comes back on every path.
class ScopedFlushToZero {
 public:
  ScopedFlushToZero() : saved_(_mm_getcsr()) { _mm_setcsr(saved_ | _MM_FLUSH_ZERO_ON | _MM_DENORMALS_ZERO_ON); }
  ~ScopedFlushToZero() { _mm_setcsr(saved_); }
  ScopedFlushToZero(const ScopedFlushToZero&) = delete;
  ScopedFlushToZero& operator=(const ScopedFlushToZero&) = delete;

 private:
  unsigned int saved_;
};

int countOutputs(float** outputs) {
  int count = 2;
  while (count < kMaxOutputs && outputs[count] != nullptr) ++count;
  return count;
}

void silence(float** outputs, int count, int frames) {
  for (int channel = 0; channel < count; ++channel)
    std::memset(outputs[channel], 0, sizeof(float) * static_cast<std::size_t>(frames));
}

}  // namespace

void processAudio(AEffect* effect, float**, float** outputs, VstInt32 sampleFrames) {
  PluginInstance* instance = instanceOf(effect);
  if (!instance || sampleFrames <= 0 || !outputs || !outputs[0] || !outputs[1]) return;
  int outputCount = countOutputs(outputs);
  ScopedFlushToZero flushToZero;
  if (instance->host.shieldTripped.load(std::memory_order_relaxed)) {
    silence(outputs, outputCount, sampleFrames);
    return;
  }
  HostTime time = queryHostTime(*instance);
  if (instance->editor.bypassed.load()) {
    silence(outputs, outputCount, sampleFrames);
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
