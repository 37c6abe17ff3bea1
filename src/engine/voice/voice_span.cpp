// The pad voice over a span of samples between strikes, one stage at a time over each run: the
// envelope, the read with the filter, the gain with pan and declick, the EQ, the output. Each
// stage keeps its state in registers for the run, and each sample gets the same operations, in
// the same order, as renderVoice gives it. A sample where something else happens first (a pending start firing, read bounds to derive, an EQ list
// to adopt, the sample being edited, a position to make readable) goes through renderVoice itself.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/eq/eq_process.h"
#include "engine/voice/voice.h"
#include "engine/voice/voice_steps.h"
#include "shared/sample_spans.h"

namespace {

constexpr int kLongestRun = kEqLongestRun;  // samples of a run, stage by stage

// The level the sidechain detector reads of a voice: none once it has stopped.
float detectedLevel(const PadChannel& channel) {
  return channel.playing.load(std::memory_order_relaxed) ? channel.outputLevel : 0.0f;
}

// One sample as the mixer takes it from renderVoice: the sum times the smoothed volume.
void renderOneSample(PadChannel& channel, float duckGain, SpanOutput out) {
  float l = 0.0f, r = 0.0f;
  renderVoice(channel, l, r, duckGain);
  *out.left = l * channel.smoothedVol;
  *out.right = r * channel.smoothedVol;
  if (out.levels) *out.levels = detectedLevel(channel);
}

// A run's working arrays, on the stack.
struct RunBuffers {
  __m128 pairs[kLongestRun];   // read and filtered, then shaped, then after the EQ
  float levels[kLongestRun];   // the envelope's
  float volumes[kLongestRun];  // the smoothed volume, while it glides
};

// The gate and the envelope over up to `count` samples, their levels into `levels`: the samples
// before one after which the envelope is off, which ends the voice, and whether one did.
struct EnvelopeRun {
  int sounding;
  bool ends;
};

// Decay steps that neither end the decay nor meet the gate, from the start of `levels`: only the
// level changes. The step that would do either is left to stepGateAndEnvelope.
int plainDecay(VoiceHot& h, const VoiceParams& p, float* levels, int most) {
  if (h.envStage != EnvDecay || h.gateCounter >= p.gateLength || h.envCounter >= p.decaySamples) return 0;
  // Each step counts first, then compares; the gate fires and the decay ends at their lengths.
  const std::uint32_t gateQuiet = p.gateLength - h.gateCounter - 1, decayQuiet = p.decaySamples - h.envCounter - 1;
  const std::uint32_t quiet = gateQuiet < decayQuiet ? gateQuiet : decayQuiet;
  const int steps = quiet < static_cast<std::uint32_t>(most) ? static_cast<int>(quiet) : most;
  // The levels first, then the first that arrives, four at a time: the decay alone is a short loop.
  float level = h.envLevel;
  for (int k = 0; k < steps; ++k) levels[k] = level = decayed(level, p);
  const __m128 sustain = _mm_set1_ps(p.sustainLevel), near = _mm_set1_ps(0.0005f);
  const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
  int k = 0;
  for (; k + 4 <= steps; k += 4) {
    const __m128 distance = _mm_and_ps(_mm_sub_ps(_mm_loadu_ps(levels + k), sustain), magnitude);
    if (_mm_movemask_ps(_mm_cmple_ps(distance, near)) != 0) break;
  }
  while (k < steps && !decayArrived(levels[k], p)) ++k;
  level = k > 0 ? levels[k - 1] : h.envLevel;
  h.envLevel = level;
  h.envCounter += static_cast<std::uint32_t>(k);
  h.gateCounter += static_cast<std::uint32_t>(k);
  return k;
}

// The stages work on copies of the voice's records: their stores into the run's arrays could
// otherwise alias them, and each sample would load and store them again.
EnvelopeRun envelopeRun(VoiceHot& hot, const VoiceParams& params, float* levels, int count) {
  VoiceHot h = hot;
  const VoiceParams p = params;
  EnvelopeRun run{count, false};
  for (int u = 0; u < count;) {
    u += plainDecay(h, p, levels + u, count - u);
    if (u == count) break;
    const float level = stepGateAndEnvelope(h, p);
    if (h.envStage == EnvOff) {
      run = {u, true};
      break;
    }
    levels[u++] = level;
  }
  hot = h;
  return run;
}

// The filter of the hit, its finite check left to the end of the run.
template <int Mode>
struct FilterUnchecked {
  __m128 unheard = _mm_setzero_ps();  // NaN in a lane where some output was not finite
  [[gnu::always_inline]] __m128 operator()(const VoiceParams& p, __m128& states, __m128 x) {
    const __m128 out = filterPairUnchecked<Mode>(p.filter, states, x);
    unheard = _mm_add_ps(unheard, _mm_sub_ps(out, out));
    return out;
  }
  bool allFinite() const { return pairIsFinite(unheard); }
};

struct FilterChecked {
  [[gnu::always_inline]] __m128 operator()(const VoiceParams& p, __m128& states, __m128 x) {
    return filterPair(p.filter, states, p.filterMode, x);
  }
  bool allFinite() const { return true; }
};

// Reads, advances and filters up to `count` samples into `pairs`; the samples read, `last` when
// the region ended after the last of them.
// Whole-frame runs step through the frames by an integer stride. The region's ends and a
// whole-frame position are whole numbers, so the samples up to the one after which the region
// ends follow from them at once, and the position after the run is exact.
std::int64_t wholeFramesBeforeTheEnd(const VoiceHot& h, const VoiceParams& p) {
  const auto at = static_cast<std::int64_t>(h.playPos), stride = static_cast<std::int64_t>(p.playRate);
  if (p.reverse) {
    // Ends after the first read from which a stride back falls below stopBelow.
    const auto below = static_cast<std::int64_t>(p.stopBelow);
    return at >= below ? (at - below) / stride + 1 : 1;
  }
  // Ends after the first read from which a stride on reaches stopFrom.
  const auto from = static_cast<std::int64_t>(p.stopFrom);
  return from > at ? (from - at + stride - 1) / stride : 1;
}

template <VoiceRead Read, typename Filter>
int readAndFilter(VoiceHot& hot, const VoiceParams& params, Filter& filter, __m128* pairs, int count, bool& last) {
  VoiceHot h = hot;
  const VoiceParams p = params;
  int u = 0;
  if constexpr (Read == VoiceRead::WholeFrames) {
    const std::int64_t toTheEnd = wholeFramesBeforeTheEnd(h, p);
    const int frames = toTheEnd < count ? static_cast<int>(toTheEnd) : count;
    last = frames == toTheEnd;
    const auto stride = static_cast<std::int64_t>(p.playRate) * (p.reverse ? -1 : 1);
    auto at = static_cast<std::int64_t>(h.playPos);
    for (; u < frames; ++u, at += stride) pairs[u] = filter(p, h.filterStates, framePair(p, static_cast<std::uint32_t>(at)));
    h.playPos = static_cast<double>(at);
  } else {
    CatmullTerms terms;
    last = false;
    while (u < count) {
      bool done;
      const __m128 read = readAndAdvance<Read>(h, p, terms, done);
      pairs[u++] = filter(p, h.filterStates, read);
      if (done) {
        last = true;
        break;
      }
    }
  }
  hot = h;
  return u;
}

// The same with the check after the run: only a run where some output was not finite runs again,
// checking each sample as renderVoice does.
template <VoiceRead Read, int Mode>
int readAndFilterOnce(VoiceHot& h, const VoiceParams& p, __m128* pairs, int count, bool& last) {
  const VoiceHot before = h;
  FilterUnchecked<Mode> unchecked;
  const int read = readAndFilter<Read>(h, p, unchecked, pairs, count, last);
  if (unchecked.allFinite()) [[likely]]
    return read;
  h = before;
  FilterChecked checked;
  return readAndFilter<Read>(h, p, checked, pairs, count, last);
}

template <VoiceRead Read>
int readAndFilterRun(VoiceHot& h, const VoiceParams& p, __m128* pairs, int count, bool& last) {
  switch (p.filterMode) {
    case FilterLowPass: return readAndFilterOnce<Read, FilterLowPass>(h, p, pairs, count, last);
    case FilterBandPass: return readAndFilterOnce<Read, FilterBandPass>(h, p, pairs, count, last);
    case FilterHighPass: return readAndFilterOnce<Read, FilterHighPass>(h, p, pairs, count, last);
    default: {
      FilterChecked checked;
      return readAndFilter<Read>(h, p, checked, pairs, count, last);
    }
  }
}

// Glides, gain, pan and declick on the filtered pairs in place; while the glides move, each
// sample's smoothed volume into `volumes`.
void shapeRun(VoiceHot& hot, const VoiceParams& params, const float* duckGains, RunBuffers& run, int frames) {
  VoiceHot h = hot;
  const VoiceParams p = params;
  int u = 0;
  if (glidesArrived(h, p)) {
    const __m128 steady = steadyPanGains(p);
    if (!p.ducks) {
      // After the declick, four gains at a time: the depth's factor is exactly 1, so it is left out.
      for (; u < frames && h.fadeCount > 0; ++u) run.pairs[u] = shapePair(h, p, run.levels[u], duckGains[u], &steady, run.pairs[u]);
      const __m128 velocity = _mm_set1_ps(p.velocity), volume = _mm_set1_ps(p.volume);
      for (; u + 4 <= frames; u += 4) {
        const __m128 gains = _mm_mul_ps(_mm_mul_ps(_mm_loadu_ps(run.levels + u), velocity), volume);
        run.pairs[u] = _mm_mul_ps(_mm_mul_ps(_mm_shuffle_ps(gains, gains, 0x00), run.pairs[u]), steady);
        run.pairs[u + 1] = _mm_mul_ps(_mm_mul_ps(_mm_shuffle_ps(gains, gains, 0x55), run.pairs[u + 1]), steady);
        run.pairs[u + 2] = _mm_mul_ps(_mm_mul_ps(_mm_shuffle_ps(gains, gains, 0xAA), run.pairs[u + 2]), steady);
        run.pairs[u + 3] = _mm_mul_ps(_mm_mul_ps(_mm_shuffle_ps(gains, gains, 0xFF), run.pairs[u + 3]), steady);
      }
    }
    for (; u < frames; ++u) run.pairs[u] = shapePair(h, p, run.levels[u], duckGains[u], &steady, run.pairs[u]);
    // As shapePair leaves them: arrived compares equal, but a -0 takes the target's +0.
    if (frames > 0) h.smoothedVol = p.volume, h.smoothedPan = p.pan;
  } else {
    for (; u < frames; ++u) {
      run.pairs[u] = shapePair(h, p, run.levels[u], duckGains[u], nullptr, run.pairs[u]);
      run.volumes[u] = h.smoothedVol;
    }
  }
  hot = h;
}

// The run after its EQ as the mixer takes it: each pair added to +0 as renderVoice's sums are (so
// that a -0 leaves as +0), times the volume, four samples at a time; and each level for the
// detector, none after a last sample. `volumes` null: every sample at `volume`.
void emitRun(SpanOutput to, const __m128* pairs, const float* volumes, float volume, int frames, bool endsPlaying) {
  const __m128 zero = _mm_setzero_ps(), magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
  int u = 0;
  for (; u + 4 <= frames; u += 4) {
    const __m128 low = _mm_unpacklo_ps(pairs[u], pairs[u + 1]), high = _mm_unpacklo_ps(pairs[u + 2], pairs[u + 3]);
    const __m128 left = _mm_movelh_ps(low, high), right = _mm_movehl_ps(high, low);
    const __m128 gains = volumes ? _mm_loadu_ps(volumes + u) : _mm_set1_ps(volume);
    _mm_storeu_ps(to.left + u, _mm_mul_ps(_mm_add_ps(zero, left), gains));
    _mm_storeu_ps(to.right + u, _mm_mul_ps(_mm_add_ps(zero, right), gains));
    // maxps gives its second operand unless the first is larger, as outputLevelOf does.
    if (to.levels) _mm_storeu_ps(to.levels + u, _mm_max_ps(_mm_and_ps(left, magnitude), _mm_and_ps(right, magnitude)));
  }
  for (; u < frames; ++u) {
    const __m128 scaled = _mm_mul_ps(_mm_add_ps(zero, pairs[u]), _mm_set1_ps(volumes ? volumes[u] : volume));
    to.left[u] = leftOf(scaled);
    to.right[u] = rightOf(scaled);
    if (to.levels) to.levels[u] = outputLevelOf(leftOf(pairs[u]), rightOf(pairs[u]));
  }
  if (endsPlaying && to.levels && frames > 0) to.levels[frames - 1] = 0.0f;
}

// The sounding voice until the span or the voice ends, stage by stage; the samples rendered.
template <VoiceRead Read>
int soundRun(PadChannel& channel, const float* duckGains, int count, SpanOutput to) {
  if (count > kLongestRun) count = kLongestRun;
  RunBuffers run;
  VoiceHot hot = voiceHotOf(channel);
  VoiceParams params = voiceParamsOf(channel);
  params.ducks = params.duck != 0.0f || spanHasNonFinite(duckGains, count);
  const VoiceHot atStart = hot;
  const bool steady = glidesArrived(hot, params);
  const EnvelopeRun envelope = envelopeRun(hot, params, run.levels, count);
  bool last = false;
  const int sounding = readAndFilterRun<Read>(hot, params, run.pairs, envelope.sounding, last);
  bool ends = envelope.ends;
  if (sounding < envelope.sounding || (last && ends)) {
    // The region ended first: the envelope steps only as far as the reads went.
    hot.gateCounter = atStart.gateCounter, hot.envStage = atStart.envStage, hot.envLevel = atStart.envLevel,
    hot.envCounter = atStart.envCounter;
    envelopeRun(hot, params, run.levels, sounding);
    ends = false;
  }
  shapeRun(hot, params, duckGains, run, sounding);
  if (sounding > 0) {
    channel.lastOutL = leftOf(run.pairs[sounding - 1]);
    channel.lastOutR = rightOf(run.pairs[sounding - 1]);
  }
  runEqOverPairs(channel.eq, run.pairs, sounding);
  emitRun(to, run.pairs, steady ? nullptr : run.volumes, params.volume, sounding, last);
  if (ends) {
    to.left[sounding] = to.right[sounding] = 0.0f * hot.smoothedVol;
    if (to.levels) to.levels[sounding] = 0.0f;
  }
  keepVoiceHot(channel, hot);
  if (sounding > 0) channel.outputLevel = outputLevelOf(leftOf(run.pairs[sounding - 1]), rightOf(run.pairs[sounding - 1]));
  if (ends)
    stopSilently(channel);
  else if (last)
    channel.playing.store(false, std::memory_order_relaxed);
  return sounding + (ends ? 1 : 0);
}

// A run at whole frames from a whole-frame position: true when each frame the interpolation can
// touch in up to `count` reads is nonzero and moderate, so that every read is the frame itself.
bool wholeFramesReadAsThemselves(const PadChannel& channel, int count) {
  const double pos = channel.playPos, rate = channel.playRate;
  if (pos != std::trunc(pos) || rate != std::trunc(rate)) return false;
  const double travel = rate * (count - 1);
  const double lowest = channel.reverse ? pos - travel : pos, highest = channel.reverse ? pos : pos + travel;
  const double last = channel.lastFrame;
  // The taps of the reads from lowest to highest, held to the sample as the interpolation holds them.
  const auto first = static_cast<std::size_t>(lowest > 1.0 ? lowest - 1.0 : 0.0);
  const auto end = static_cast<std::size_t>((highest + 2.0 < last ? highest + 2.0 : last) + 1.0);
  const PadSample& sample = channel.sample;
  const int frames = static_cast<int>(end - first);
  return spanIsNonZeroWithin(sample.left.data() + first, frames, kModerateTap) &&
         spanIsNonZeroWithin(sample.right.data() + first, frames, kModerateTap);
}

// The run for the way its read position moves.
int soundRunReading(PadChannel& channel, const float* duckGains, int count, SpanOutput to) {
  if (wholeFramesReadAsThemselves(channel, count < kLongestRun ? count : kLongestRun))
    return soundRun<VoiceRead::WholeFrames>(channel, duckGains, count, to);
  return soundRun<VoiceRead::Interpolated>(channel, duckGains, count, to);
}

// Up to `count` samples with nothing starting; 0 when the next sample needs renderVoice.
int renderRun(PadChannel& channel, const float* duckGains, int count, SpanOutput to) {
  const std::size_t frames = channel.playing.load(std::memory_order_relaxed) ? shorterLength(channel.sample) : 0;
  if (frames < 4) {
    restSilently(channel);
    const float silence = 0.0f * channel.smoothedVol;
    for (int u = 0; u < count; ++u) to.left[u] = to.right[u] = silence;
    if (to.levels) std::fill_n(to.levels, count, 0.0f);
    return count;
  }
  const EqChain& eq = channel.eq;
  if (frames != channel.readFrames || (eq.parked.load(std::memory_order_relaxed) & kEqListFresh)) return 0;
  if (!isReadable(channel.playPos, channel.lastFrame)) return 0;
  return soundRunReading(channel, duckGains, count, to);
}

// The samples from the start of a span up to the first one renderVoice must render.
int renderSteadily(PadChannel& channel, const float* duckGains, int frames, SpanOutput to) {
  // The editor's flags change only while the render waits, so they hold for the span.
  if (channel.editing.load(std::memory_order_relaxed)) return 0;
  dropStaleWork(channel, channel.sampleGeneration.load(std::memory_order_relaxed));
  int u = 0;
  while (u < frames) {
    const bool pending = channel.pendingTrigger.load(std::memory_order_relaxed);
    int count = frames - u;
    if (pending && channel.pendingDelay < count) count = channel.pendingDelay > 0 ? channel.pendingDelay : 0;
    const int rendered = count > 0 ? renderRun(channel, duckGains + u, count, to.from(u)) : 0;
    if (rendered == 0) break;
    if (pending) channel.pendingDelay -= rendered;
    u += rendered;
  }
  return u;
}

}  // namespace

bool voiceRests(PadChannel& channel) {
  if (channel.editing.load(std::memory_order_relaxed)) {
    // As renderVoice leaves a voice whose sample is being replaced.
    stopSilently(channel);
    channel.fadeCount = 0;
    channel.pendingTrigger.store(false, std::memory_order_relaxed);
    return true;
  }
  dropStaleWork(channel, channel.sampleGeneration.load(std::memory_order_relaxed));
  if (channel.playing.load(std::memory_order_relaxed) || channel.pendingTrigger.load(std::memory_order_relaxed))
    return false;
  restSilently(channel);
  return true;
}

void renderVoiceSpan(PadChannel& channel, const float* duckGains, int frames, SpanOutput to) {
  int u = 0;
  while (u < frames) {
    u += renderSteadily(channel, duckGains + u, frames - u, to.from(u));
    if (u < frames) {
      renderOneSample(channel, duckGains[u], to.from(u));
      ++u;
    }
  }
}
