#include "engine/mix/mix.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/master/safety_clip.h"

namespace {

constexpr int kPadPairs = 16;

// The output pair a pad plays into besides the master, or -1.
int padPair(int mode, int pad, int bus) {
  if (mode == 1) return pad;
  if (mode == 2) return bus != 0 ? bus : std::min(pad + 1, kPadPairs - 1);
  return bus != 0 ? bus : -1;
}

}  // namespace

void clearOutputs(const BlockOutputs& out, int frames) {
  for (int channel = 0; channel < out.count; ++channel)
    if (out.channels[channel]) std::memset(out.channels[channel], 0, sizeof(float) * static_cast<std::size_t>(frames));
}

void glideMasterVolume(MixState& mix, float target) {
  mix.masterVolCurrent += (target - mix.masterVolCurrent) * mix.masterVolCoef;
  if (std::fabs(target - mix.masterVolCurrent) < 0.000001f) mix.masterVolCurrent = target;
}

void routePad(MixState& mix, const BlockOutputs& out, int pad, int bus, int start, int frames, const float* left,
              const float* right, const float* sends) {
  MixSpan& span = mix.span;
  for (int i = 0; i < frames; ++i) {
    if (sends[i] > 0.001f) {
      span.sendL[i] += left[i] * sends[i];
      span.sendR[i] += right[i] * sends[i];
    }
  }
  const int mode = mix.outputMode.load();
  if (mode == 2 || (mode == 0 && bus == 0)) {
    for (int i = 0; i < frames; ++i) {
      span.masterL[i] += left[i];
      span.masterR[i] += right[i];
    }
  }
  const int pair = padPair(mode, pad, bus);
  if (pair < 0) return;
  for (int channel = 2 * pair; channel < 2 * pair + 2; ++channel) {
    if (channel >= out.count || !out.channels[channel]) continue;
    float* to = out.channels[channel] + start;
    const float* from = channel == 2 * pair ? left : right;
    for (int i = 0; i < frames; ++i) to[i] += from[i];
  }
}

float splitStage(MixState& mix, const BlockOutputs& out, int u, float wetL, float wetR) {
  if (out.count == kMaxOutputs && out.channels[30] && out.channels[31]) {
    out.channels[30][u] += wetL;
    out.channels[31][u] += wetR;
  } else {
    out.channels[0][u] += wetL;
    out.channels[1][u] += wetR;
  }
  for (int channel = 0; channel < out.count; ++channel)
    if (out.channels[channel]) out.channels[channel][u] *= mix.masterVolCurrent;
  out.channels[0][u] = safetyClip(out.channels[0][u], mix.clipStateL);
  out.channels[1][u] = safetyClip(out.channels[1][u], mix.clipStateR);
  return std::fmax(std::fabs(wetL * mix.masterVolCurrent), std::fabs(wetR * mix.masterVolCurrent));
}

void meterSpan(MixState& mix, const BlockOutputs& out, int start, int frames, BlockPeaks& peaks) {
  for (int u = start; u < start + frames; ++u) {
    const float left = out.channels[0][u];
    const float right = out.channels[1][u];
    mix.scopeRing[mix.scopeIndex] = (left + right) * 0.5f;
    mix.scopeIndex = (mix.scopeIndex + 1) % kScopeRingLength;
    peaks.left = std::fmax(peaks.left, std::fabs(left));
    peaks.right = std::fmax(peaks.right, std::fabs(right));
    peaks.any = std::fmax(peaks.any, std::fmax(std::fabs(left), std::fabs(right)));
  }
}
