// The per-sample steps of a sounding pad voice, shared by the one-sample renderer and the
// span renderer. The steps work on two local records: what the voice changes every sample
// (VoiceHot) and what it only reads between strikes (VoiceParams), so that over a span both
// stay in registers while renderVoice loads and stores them around a single sample.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "shared/limit.h"
#include "engine/voice/pad_channel.h"
#include "engine/voice/state_variable_filter.h"
#include "shared/stereo_pair.h"

// One sample for the span renderer where something else happens first (a pending start fires, read
// bounds to derive, an EQ list to adopt, the sample being edited): adds the voice's next stereo
// sample, after its EQ, to the two sums.
void renderVoice(PadChannel& channel, float& accL, float& accR, float duckGain);

struct VoiceHot {
  double playPos;  // frames
  std::uint32_t gateCounter;
  int envStage;
  float envLevel;
  std::uint32_t envCounter;
  float smoothedVol, smoothedPan;
  int fadeCount;
  __m128 filterStates;  // as StateVariableFilter keeps them: ic1 left, right, ic2 left, right
};

struct VoiceParams {
  const float* left;
  const float* right;
  std::uint32_t last;  // readFrames - 1
  double lastFrame, stopBelow, stopFrom;
  double playRate;
  bool reverse;
  std::uint32_t gateLength, attackSamples, decaySamples, releaseSamples;
  float sustainLevel, decayCoef, releaseCoef;
  float velocity, volume, pan, smoothCoef, panOffset, duck;
  bool ducks;  // false where the depth is 0 and every gain finite: the depth's factor is then exactly 1
  __m128 fade;  // fadeL, fadeR
  int filterMode;
  SvfLanes filter;
};

// Whether a step gave output, and whether the voice ends after it.
enum VoiceStep : int { VoiceSounding, VoiceLastSample, VoiceEnded };

[[gnu::always_inline]] inline VoiceHot voiceHotOf(const PadChannel& channel) {
  return {channel.playPos,     channel.gateCounter, channel.envStage,  channel.envLevel,
          channel.envCounter,  channel.smoothedVol, channel.smoothedPan, channel.fadeCount,
          _mm_load_ps(&channel.filter.ic1L)};
}

[[gnu::always_inline]] inline void keepVoiceHot(PadChannel& channel, const VoiceHot& hot) {
  channel.playPos = hot.playPos;
  channel.gateCounter = hot.gateCounter;
  channel.envStage = hot.envStage;
  channel.envLevel = hot.envLevel;
  channel.envCounter = hot.envCounter;
  channel.smoothedVol = hot.smoothedVol;
  channel.smoothedPan = hot.smoothedPan;
  channel.fadeCount = hot.fadeCount;
  _mm_store_ps(&channel.filter.ic1L, hot.filterStates);
}

// The read bounds must be derived for the sample's current length.
[[gnu::always_inline]] inline VoiceParams voiceParamsOf(const PadChannel& channel) {
  return {channel.sample.left.data(),
          channel.sample.right.data(),
          channel.readFrames - 1,
          channel.lastFrame,
          channel.stopBelow,
          channel.stopFrom,
          channel.playRate,
          channel.reverse,
          channel.gateLength,
          channel.attackSamples,
          channel.decaySamples,
          channel.releaseSamples,
          channel.sustainLevel,
          channel.decayCoef,
          channel.releaseCoef,
          channel.velocity,
          channel.volume.load(),
          channel.pan.load(),
          channel.smoothCoef,
          channel.panOffset,
          channel.duck.load(),
          true,
          pairOf(channel.fadeL, channel.fadeR),
          channel.filterModeLatched,
          svfLanesOf(channel.filter)};
}

inline void stopSilently(PadChannel& channel) {
  if (channel.playing.load(std::memory_order_relaxed)) channel.playing.store(false, std::memory_order_relaxed);
  channel.outputLevel = 0.0f;
}

inline std::size_t shorterLength(const PadSample& sample) {
  return sample.left.size() < sample.right.size() ? sample.left.size() : sample.right.size();
}

// A sample replaced under the voice silences it, and cancels a start made on it.
inline void dropStaleWork(PadChannel& channel, std::uint32_t generation) {
  if (channel.pendingTrigger.load(std::memory_order_relaxed) && channel.pendingGeneration != generation)
    channel.pendingTrigger.store(false, std::memory_order_relaxed);
  if (channel.playing.load(std::memory_order_relaxed) && channel.startGeneration != generation) {
    stopSilently(channel);
    channel.fadeCount = 0;
  }
}

// A voice that cannot sound (stopped, or fewer than four frames) rests with its glides snapped.
inline void restSilently(PadChannel& channel) {
  channel.smoothedVol = channel.volume.load();
  channel.smoothedPan = channel.pan.load();
  stopSilently(channel);
}

// The release starts from the current level.
[[gnu::always_inline]] inline void enterRelease(int& envStage, std::uint32_t& envCounter) {
  envStage = EnvRelease;
  envCounter = 0;
}

// One step of the decay toward the sustain level, and whether it has come close enough to end.
[[gnu::always_inline]] inline float decayed(float level, const VoiceParams& p) {
  return (level - p.sustainLevel) * p.decayCoef + p.sustainLevel;
}
[[gnu::always_inline]] inline bool decayArrived(float level, const VoiceParams& p) {
  return std::fabs(level - p.sustainLevel) <= 0.0005f;
}

// The gate, then one envelope step; the level of this sample.
[[gnu::always_inline]] inline float stepGateAndEnvelope(VoiceHot& h, const VoiceParams& p) {
  if (++h.gateCounter >= p.gateLength && h.envStage != EnvOff && h.envStage != EnvRelease)
    enterRelease(h.envStage, h.envCounter);
  float level = h.envLevel;
  switch (h.envStage) {
    case EnvAttack:
      ++h.envCounter;
      level = static_cast<float>(h.envCounter) / static_cast<float>(p.attackSamples);
      if (h.envCounter >= p.attackSamples) {
        level = 1.0f;
        h.envStage = EnvDecay;
        h.envCounter = 0;
      }
      break;
    case EnvDecay:
      ++h.envCounter;
      level = decayed(level, p);
      if (h.envCounter >= p.decaySamples || decayArrived(level, p)) {
        level = p.sustainLevel;
        h.envStage = p.sustainLevel > 0.0001f ? EnvSustain : EnvOff;
        h.envCounter = 0;
      }
      break;
    case EnvSustain:
      level = p.sustainLevel;
      break;
    case EnvRelease:
      ++h.envCounter;
      // Aimed below zero so that the release ends in finite time.
      level = (level + 0.004f) * p.releaseCoef - 0.004f;
      if (h.envCounter >= p.releaseSamples || level <= 0.0001f) {
        h.envStage = EnvOff;
        level = 0.0f;
      }
      break;
    default:
      level = 0.0f;
      break;
  }
  h.envLevel = level;
  return level;
}

// Both channels' taps in lanes 0 (left) and 1 (right); per lane the same float
// operations, in the same order, as the scalar formula.
[[gnu::always_inline]] inline __m128 framePair(const VoiceParams& p, std::uint32_t k) {
  return _mm_unpacklo_ps(_mm_load_ss(p.left + k), _mm_load_ss(p.right + k));
}

// The curve's terms between frames i and i + 1: y = ((a t + b t) t + c) t + y1, grouped as the
// scalar formula groups them, so that a run whose reads stay between the same frames keeps them.
struct CatmullTerms {
  __m128 a = _mm_setzero_ps(), b = _mm_setzero_ps(), c = _mm_setzero_ps(), y1 = _mm_setzero_ps();
  std::uint32_t index = std::numeric_limits<std::uint32_t>::max();  // the i they belong to; none yet
};

[[gnu::always_inline]] inline CatmullTerms catmullTerms(const VoiceParams& p, std::uint32_t i) {
  const std::uint32_t last = p.last;
  __m128 y0, y1, y2, y3;
  if (i >= 1 && last - i >= 2) [[likely]] {
    // All four taps inside the sample: one load per channel, interleaved.
    const __m128 left = _mm_loadu_ps(p.left + (i - 1));
    const __m128 right = _mm_loadu_ps(p.right + (i - 1));
    const __m128 low = _mm_unpacklo_ps(left, right), high = _mm_unpackhi_ps(left, right);
    y0 = low, y1 = upperPair(low), y2 = high, y3 = upperPair(high);
  } else {
    y0 = framePair(p, i > 0 ? i - 1 : 0);
    y1 = framePair(p, i);
    y2 = framePair(p, i + 1 < last ? i + 1 : last);
    y3 = framePair(p, i + 2 < last ? i + 2 : last);
  }
  const __m128 half = _mm_set1_ps(0.5f);
  const __m128 a = _mm_sub_ps(_mm_add_ps(_mm_sub_ps(y0, _mm_mul_ps(_mm_set1_ps(2.5f), y1)), _mm_mul_ps(_mm_set1_ps(2.0f), y2)),
                              _mm_mul_ps(half, y3));
  const __m128 b = _mm_add_ps(_mm_mul_ps(half, _mm_sub_ps(y3, y0)), _mm_mul_ps(_mm_set1_ps(1.5f), _mm_sub_ps(y1, y2)));
  const __m128 c = _mm_mul_ps(half, _mm_sub_ps(y2, y0));
  return {a, b, c, y1, i};
}

[[gnu::always_inline]] inline __m128 catmullAt(const CatmullTerms& terms, float t) {
  const __m128 tt = _mm_set1_ps(t);
  return _mm_add_ps(_mm_mul_ps(_mm_add_ps(_mm_mul_ps(_mm_add_ps(terms.a, _mm_mul_ps(terms.b, tt)), tt), terms.c), tt),
                    terms.y1);
}

[[gnu::always_inline]] inline __m128 catmullRom(const VoiceParams& p, std::uint32_t i, float t) {
  return catmullAt(catmullTerms(p, i), t);
}

// At a whole-frame position (t = 0) the curve passes through the frame itself, exactly, where that
// frame is not zero (a zero takes its sign from the other terms) and no tap is large enough for a
// term to overflow; wholeFramesReadAsThemselves finds runs where that holds for every read.
constexpr float kModerateTap = 1e37f;

// NaN, infinities, negatives and -0 read from +0; beyond the last frame, the last frame.
[[gnu::always_inline]] inline double readablePosition(double pos, double lastFrame) {
  if (!(pos > 0.0 && pos <= std::numeric_limits<double>::max())) pos = 0.0;
  return pos > lastFrame ? lastFrame : pos;
}

// Between reads a position stays readable: the advance either keeps it inside the region or ends
// the voice. So only a run's first position needs the check.
[[gnu::always_inline]] inline bool isReadable(double pos, double lastFrame) {
  return std::bit_cast<std::uint64_t>(readablePosition(pos, lastFrame)) == std::bit_cast<std::uint64_t>(pos);
}

// How a step reads: from any position, interpolating; from a readable one, interpolating; or from
// a readable whole-frame position that a whole-frame rate keeps whole, where every frame the run
// can reach reads as itself (the span's runs read so without readAndAdvance).
enum class VoiceRead { FromAnyPosition, Interpolated, WholeFrames };

// Reads the frame pair at playPos, then advances it; `done` once the region is played. `terms`:
// the curve's terms of the last frames read, kept from sample to sample.
template <VoiceRead Read>
[[gnu::always_inline]] inline __m128 readAndAdvance(VoiceHot& h, const VoiceParams& p, CatmullTerms& terms,
                                                    bool& done) {
  double pos = Read == VoiceRead::FromAnyPosition ? readablePosition(h.playPos, p.lastFrame) : h.playPos;
  const auto i = static_cast<std::uint32_t>(pos);
  if (i != terms.index) terms = catmullTerms(p, i);
  const __m128 pair = catmullAt(terms, static_cast<float>(pos - i));
  done = p.reverse ? (pos -= p.playRate) < p.stopBelow : (pos += p.playRate) >= p.stopFrom;
  h.playPos = pos;
  return pair;
}

// A glide that has arrived stays put: the step toward it would give back the target.
[[gnu::always_inline]] inline float glide(float current, float target, float coef) {
  if (current == target) return target;
  const float next = current + (target - current) * coef;
  return std::fabs(target - next) < 0.000001f ? target : next;
}

// Balance law, unity at the centre: the side panned away from is turned down. For the
// limited p, 1 - max(p, 0) and 1 + min(p, 0) are exactly p > 0 ? 1 - p : 1 and p < 0 ? 1 + p : 1.
[[gnu::always_inline]] inline __m128 panGains(float pan) {
  const float p = limit(pan, -1.0f, 1.0f);
  const float towardRight = p > 0.0f ? p : 0.0f, towardLeft = p < 0.0f ? p : 0.0f;
  return pairOf(1.0f - towardRight, 1.0f + towardLeft);
}

// Once both glides have arrived they stay put, and so do the pan gains: steadyPanGains.
[[gnu::always_inline]] inline bool glidesArrived(const VoiceHot& h, const VoiceParams& p) {
  return h.smoothedVol == p.volume && h.smoothedPan == p.pan;
}
[[gnu::always_inline]] inline __m128 steadyPanGains(const VoiceParams& p) { return panGains(p.pan + p.panOffset); }

// Glides, gain, pan and the retrigger declick of one sounding sample: its filtered pair as the
// voice gives it to the EQ. steadyPan: the steady pan gains once the glides have arrived, else null.
[[gnu::always_inline]] inline __m128 shapePair(VoiceHot& h, const VoiceParams& p, float level, float duckGain,
                                               const __m128* steadyPan, __m128 filtered) {
  __m128 pan;
  if (steadyPan) {
    h.smoothedVol = p.volume;
    h.smoothedPan = p.pan;
    pan = *steadyPan;
  } else {
    h.smoothedVol = glide(h.smoothedVol, p.volume, p.smoothCoef);
    h.smoothedPan = glide(h.smoothedPan, p.pan, p.smoothCoef);
    pan = panGains(h.smoothedPan + p.panOffset);
  }
  const float duckDepth = p.ducks ? limit(1.0f - (1.0f - duckGain) * p.duck, 0.0f, 1.0f) : 1.0f;
  const float gain = level * p.velocity * h.smoothedVol * duckDepth;
  __m128 out = _mm_mul_ps(_mm_mul_ps(_mm_set1_ps(gain), filtered), pan);
  if (h.fadeCount > 0) {
    const float weight = static_cast<float>(h.fadeCount) / static_cast<float>(kDeclickSamples);
    out = _mm_add_ps(out, _mm_mul_ps(_mm_set1_ps(weight), p.fade));
    --h.fadeCount;
  }
  return out;
}

// Everything of one sounding sample before the EQ, the glides gliding: gate and envelope, read,
// filter, then shapePair. `out` is the voice's output before its EQ.
template <VoiceRead Read>
[[gnu::always_inline]] inline VoiceStep stepVoice(VoiceHot& h, const VoiceParams& p, CatmullTerms& terms,
                                                  float duckGain, __m128& out) {
  const float level = stepGateAndEnvelope(h, p);
  if (h.envStage == EnvOff) return VoiceEnded;
  bool done;
  const __m128 read = readAndAdvance<Read>(h, p, terms, done);
  out = shapePair(h, p, level, duckGain, nullptr, filterPair(p.filter, h.filterStates, p.filterMode, read));
  return done ? VoiceLastSample : VoiceSounding;
}

// max(|L|, |R|) of a pair after the EQ, for the sidechain detector.
[[gnu::always_inline]] inline float outputLevelOf(float outL, float outR) {
  const float levelL = std::fabs(outL), levelR = std::fabs(outR);
  return levelL > levelR ? levelL : levelR;
}
