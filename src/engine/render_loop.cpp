#include "engine/render_loop.h"

#include <cstring>

#include "host/plugin_instance.h"

void renderBlock(PluginInstance& instance, float** outputs, int numOutputs, int sampleFrames, bool hostPlaying,
                 double, double) {
  if (sampleFrames < 1) return;
  if (!outputs || numOutputs < 2 || !outputs[0] || !outputs[1]) return;
  instance.inRenderCount.fetch_add(1);
  instance.mix.hostPlaying = hostPlaying;
  for (int channel = 0; channel < numOutputs && channel < kMaxOutputs; ++channel)
    if (outputs[channel]) std::memset(outputs[channel], 0, sizeof(float) * static_cast<std::size_t>(sampleFrames));
  instance.inRenderCount.fetch_sub(1);
}
