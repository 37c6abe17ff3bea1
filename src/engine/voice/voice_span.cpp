// The pad voice over a span of samples between strikes. Its changing state, and the memory of up
// to four EQ bands, are held in local variables for the whole span (an EQ at rest holds none, more
// bands filter after the run); each sample goes through the same steps as renderVoice. A sample
// where something else happens first (a pending start firing, read bounds to derive, an EQ list
// to adopt, the sample being edited, a position to make readable) goes through renderVoice itself.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "engine/eq/eq_process.h"
#include "engine/voice/voice.h"
#include "engine/voice/voice_steps.h"
#include "shared/sample_spans.h"

namespace {

constexpr int kBandsInRegisters = 4;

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

// Each policy below either runs a sounding sample's pair through the bands at once (run), or
// holds the run's pairs and their volumes and filters them band after band once the run is over.
struct BandsAtOnce {
  static constexpr bool kAfterTheRun = false;
  static constexpr int kLongestRun = std::numeric_limits<int>::max();
};

// More bands than registers hold: four bands at a time over the whole run keep their memory in
// registers, where sample after sample through every band would load and store all of it.
struct BandsAfterTheRun {
  static constexpr bool kAfterTheRun = true;
  static constexpr int kLongestRun = 256;
  EqChain& chain;
  __m128 pairs[kLongestRun];
  float volumes[kLongestRun];
  int held = 0;

  explicit BandsAfterTheRun(EqChain& c) : chain(c) {}
  [[gnu::always_inline]] void hold(__m128 pair, float volume) {
    pairs[held] = pair;
    volumes[held] = volume;
    ++held;
  }
  void filter() { runBandsOverPairs(chain, pairs, held); }
  void keep() {}
  bool steady() const { return true; }
};

// Without bands the pair passes untouched.
struct NoBands : BandsAtOnce {
  explicit NoBands(EqChain&) {}
  __m128 run(__m128 pair) { return pair; }
  void keep() {}
  bool steady() const { return true; }
};

// A chain at rest passes the pair on; the sample that ends the rest runs through the bands
// themselves and ends the run, so that the next one takes the bands as they then are.
struct BandsAtRest : BandsAtOnce {
  EqChain& chain;
  EqRestHistory history;
  bool resting = true;

  explicit BandsAtRest(EqChain& c) : chain(c) {}
  [[gnu::always_inline]] __m128 run(__m128 pair) {
    pair = finiteOrZero(pair);
    if (keepsTheRest(pair)) [[likely]] {
      passAtRest(history, pair);
      return pair;
    }
    keep();
    resting = false;
    return runRunningBands(chain, pair);
  }
  void keep() {
    if (resting) keepRestingMemory(chain, history);
  }
  bool steady() const { return resting; }
};

// N running bands, their memory in local variables for the span.
template <int N>
struct BandsInRegisters : BandsAtOnce {
  EqBandGroup<N> group;

  explicit BandsInRegisters(EqChain& c) : group(c, 0) {}
  [[gnu::always_inline]] __m128 run(__m128 pair) { return group.run(finiteOrZero(pair)); }
  void keep() { group.keep(); }
  bool steady() const { return true; }
};

// One sample as the mixer takes it: the pair after the EQ, added to +0 as renderVoice's sums are
// (so that a -0 leaves as +0), times the volume; and its level for the detector.
[[gnu::always_inline]] inline void emit(SpanOutput to, int u, __m128 out, float volume, VoiceStep step) {
  const __m128 scaled = _mm_mul_ps(_mm_add_ps(_mm_setzero_ps(), out), _mm_set1_ps(volume));
  to.left[u] = leftOf(scaled);
  to.right[u] = rightOf(scaled);
  if (to.levels) to.levels[u] = step == VoiceSounding ? outputLevelOf(leftOf(out), rightOf(out)) : 0.0f;
}

// The sounding voice until the span or the voice ends; the samples rendered.
template <typename Bands, VoiceRead Read>
int soundRun(PadChannel& channel, const float* duckGains, int count, SpanOutput to) {
  Bands bands{channel.eq};
  if (count > Bands::kLongestRun) count = Bands::kLongestRun;
  VoiceHot hot = voiceHotOf(channel);
  VoiceParams params = voiceParamsOf(channel);
  params.ducks = params.duck != 0.0f || spanHasNonFinite(duckGains, count);
  const __m128 steady = steadyPanGains(params);
  const __m128* steadyPan = glidesArrived(hot, params) ? &steady : nullptr;
  __m128 lastOut = pairOf(channel.lastOutL, channel.lastOutR);
  __m128 lastAfterEq = _mm_setzero_ps();
  bool sounded = false;
  VoiceStep step = VoiceSounding;
  CatmullTerms terms;
  int u = 0;
  for (;;) {
    __m128 out;
    step = stepVoice<Read>(hot, params, terms, duckGains[u], steadyPan, out);
    if (step == VoiceEnded) {
      to.left[u] = to.right[u] = 0.0f * hot.smoothedVol;
      if (to.levels) to.levels[u] = 0.0f;
    } else {
      lastOut = out;
      if constexpr (Bands::kAfterTheRun) {
        bands.hold(out, hot.smoothedVol);
      } else {
        out = bands.run(out);
        emit(to, u, out, hot.smoothedVol, step);
        lastAfterEq = out;
      }
      sounded = true;
    }
    ++u;
    if (step != VoiceSounding || u == count || !bands.steady()) break;
  }
  if constexpr (Bands::kAfterTheRun) {
    bands.filter();
    // Every held sample sounded on; only the run's last may have ended the voice after it.
    for (int k = 0; k < bands.held; ++k)
      emit(to, k, bands.pairs[k], bands.volumes[k], k + 1 < bands.held || step == VoiceEnded ? VoiceSounding : step);
    if (bands.held > 0) lastAfterEq = bands.pairs[bands.held - 1];
  }
  keepVoiceHot(channel, hot);
  bands.keep();
  channel.lastOutL = leftOf(lastOut);
  channel.lastOutR = rightOf(lastOut);
  if (sounded) channel.outputLevel = outputLevelOf(leftOf(lastAfterEq), rightOf(lastAfterEq));
  if (step == VoiceEnded)
    stopSilently(channel);
  else if (step == VoiceLastSample)
    channel.playing.store(false, std::memory_order_relaxed);
  return u;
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
template <typename Bands>
int soundRunReading(PadChannel& channel, const float* duckGains, int count, SpanOutput to) {
  if (wholeFramesReadAsThemselves(channel, count))
    return soundRun<Bands, VoiceRead::WholeFrames>(channel, duckGains, count, to);
  return soundRun<Bands, VoiceRead::Interpolated>(channel, duckGains, count, to);
}

int soundRunInRegisters(PadChannel& channel, const float* duckGains, int count, SpanOutput to) {
  switch (channel.eq.runningCount) {
    case 1: return soundRunReading<BandsInRegisters<1>>(channel, duckGains, count, to);
    case 2: return soundRunReading<BandsInRegisters<2>>(channel, duckGains, count, to);
    case 3: return soundRunReading<BandsInRegisters<3>>(channel, duckGains, count, to);
    default: return soundRunReading<BandsInRegisters<4>>(channel, duckGains, count, to);
  }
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
  const int bandCount = eq.runningCount;
  if (bandCount == 0) return soundRunReading<NoBands>(channel, duckGains, count, to);
  if (eqChainAtRest(eq)) return soundRunReading<BandsAtRest>(channel, duckGains, count, to);
  if (bandCount > kBandsInRegisters) return soundRunReading<BandsAfterTheRun>(channel, duckGains, count, to);
  return soundRunInRegisters(channel, duckGains, count, to);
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
