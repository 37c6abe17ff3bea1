/*
 * Mixes rendered pads into the span's master and send sums and into the host's output channels,
 * then finishes and measures the result. clearOutputs has to run first, because routePad only
 * adds. glideMasterVolume must fill span.volume before splitStage scales the channels with it. In
 * modes 0 and 2 the delay return joins the master sums through addDelayReturn; in mode 1
 * splitStage adds it straight to an output pair. meterSpan reads channels 0 and 1, so it belongs
 * after everything that writes them.
 */
#include "engine/mix/mix.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/master/safety_clip.h"
#include "shared/sample_spans.h"

namespace {

constexpr int kPadPairs = 16;

// The output pair a pad plays into besides the master, or -1.
int padPair(int mode, int pad, int bus) {
  // The bus is ignored here: pad 5 plays into pair 5, channels 10 and 11.
  if (mode == 1) return pad;
  // Without a bus the pairs shift up by one, which keeps pads off pair 0: pad 0 takes pair 1, and
  // pads 14 and 15 share pair 15.
  if (mode == 2) return bus != 0 ? bus : std::min(pad + 1, kPadPairs - 1);
  return bus != 0 ? bus : -1;
}

}  // namespace

void clearOutputs(const BlockOutputs& out, int frames) {
  for (int channel = 0; channel < out.count; ++channel)
    if (out.channels[channel]) std::memset(out.channels[channel], 0, sizeof(float) * static_cast<std::size_t>(frames));
}

void glideMasterVolume(MixState& mix, int frames) {
  const float target = mix.masterVolTarget.load();
  float* const volume = mix.span.volume;
  int i = 0;
  // Once it has arrived a step leaves it there.
  for (; i < frames && mix.masterVolCurrent != target; ++i) {
    mix.masterVolCurrent += (target - mix.masterVolCurrent) * mix.masterVolCoef;
    // Steps that cover a fraction of the remaining distance may never land exactly on the target,
    // so the last millionth is snapped; that ends the loop and lets the rest be filled with one
    // value.
    if (std::fabs(target - mix.masterVolCurrent) < 0.000001f) mix.masterVolCurrent = target;
    volume[i] = mix.masterVolCurrent;
  }
  std::fill(volume + i, volume + frames, mix.masterVolCurrent);
}

void addDelayReturn(MixState& mix, int frames, bool returned, float mixBack) {
  // The sums start at +0 and so are never -0: the silent return's +-0 would change nothing.
  if (!returned) return;
  MixSpan& span = mix.span;
  addScaledSpan(span.masterL, span.returnL, mixBack, frames);
  addScaledSpan(span.masterR, span.returnR, mixBack, frames);
}

// The part of the span the send covers, where it is heard at all.
void addSend(float* to, const float* from, float send, int frames) {
  if (send > 0.001f) addScaledSpan(to, from, send, frames);
}

void routePad(MixState& mix, const BlockOutputs& out, int pad, int bus, int start, int frames, const float* left,
              const float* right, const SpanSend& send) {
  MixSpan& span = mix.span;
  // With 64 frames, a split of 40 sends 40 frames at `before` and 24 at `after`, while the default
  // of 256 is cut to 64 and leaves the second part empty.
  const int split = send.split < frames ? send.split : frames;
  addSend(span.sendL, left, send.before, split);
  addSend(span.sendR, right, send.before, split);
  addSend(span.sendL + split, left + split, send.after, frames - split);
  addSend(span.sendR + split, right + split, send.after, frames - split);
  const int mode = mix.outputMode.load();
  if (mode == 2 || (mode == 0 && bus == 0)) {
    addSpan(span.masterL, left, frames);
    addSpan(span.masterR, right, frames);
  }
  const int pair = padPair(mode, pad, bus);
  if (pair < 0) return;
  for (int channel = 2 * pair; channel < 2 * pair + 2; ++channel) {
    // A host with 8 channels has none for pair 5, so that pad's direct output is dropped without
    // an error.
    if (channel >= out.count || !out.channels[channel]) continue;
    addSpan(out.channels[channel] + start, channel == 2 * pair ? left : right, frames);
  }
}

float splitStage(MixState& mix, const BlockOutputs& out, int start, int frames, bool returned, float mixBack) {
  const MixSpan& span = mix.span;
  const bool lastPair = out.count == kMaxOutputs && out.channels[30] && out.channels[31];
  float peak = 0.0f;
  for (int channel = 0; channel < out.count; ++channel) {
    float* const samples = out.channels[channel];
    if (!samples) continue;
    const float* wet = nullptr;
    // The channel buffers start at +0 too: a silent return is left out.
    if (returned && channel == (lastPair ? 30 : 0)) wet = span.returnL;
    if (returned && channel == (lastPair ? 31 : 1)) wet = span.returnR;
    if (wet) addScaledSpan(samples + start, wet, mixBack, frames);
    // Scaling after the return is added puts the master volume on both.
    scaleSpan(samples + start, span.volume, frames);
  }
  if (returned)
    for (int i = 0; i < frames; ++i) {
      const float level = std::fmax(std::fabs(span.returnL[i] * mixBack * span.volume[i]),
                                    std::fabs(span.returnR[i] * mixBack * span.volume[i]));
      peak = level > peak ? level : peak;
    }
  float* const first = out.channels[0] + start;
  float* const second = out.channels[1] + start;
  safetyClipSpan(mix.clip, first, second, first, second, frames);
  return peak;
}

void meterSpan(MixState& mix, const BlockOutputs& out, int start, int frames, BlockPeaks& peaks) {
  const float* const left = out.channels[0] + start;
  const float* const right = out.channels[1] + start;
  for (int i = 0; i < frames;) {
    // A run stops at the ring's end: from index 1000, 64 frames are written as 24 and then 40 from
    // index 0.
    const int run = std::min(frames - i, kScopeRingLength - mix.scopeIndex);
    float* const scope = mix.scopeRing + mix.scopeIndex;
    int k = 0;
    for (; k + 4 <= run; k += 4)
      _mm_storeu_ps(scope + k, _mm_mul_ps(_mm_add_ps(_mm_loadu_ps(left + i + k), _mm_loadu_ps(right + i + k)),
                                          _mm_set1_ps(0.5f)));
    for (; k < run; ++k) scope[k] = (left[i + k] + right[i + k]) * 0.5f;
    mix.scopeIndex = (mix.scopeIndex + run) % kScopeRingLength;
    i += run;
  }
  peaks.left = peakOfSpan(left, frames, peaks.left);
  peaks.right = peakOfSpan(right, frames, peaks.right);
  const float louder = peaks.left > peaks.right ? peaks.left : peaks.right;
  peaks.any = louder > peaks.any ? louder : peaks.any;
}
