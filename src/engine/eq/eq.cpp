// The audio side of the EQ: the adoption of published band lists, the rare recovery of a
// band, and the two entry points around the inline kernel.
#include "engine/eq/eq.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>

#include "engine/eq/eq_process.h"
#include "engine/eq/eq_wide.h"
#include "shared/sample_spans.h"

namespace {

double lane(__m128d v, int index) { return _mm_cvtsd_f64(index ? _mm_unpackhi_pd(v, v) : v); }

bool sameBits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

struct ScalarCoefficients {
  double b0, b1, b2, a1, a2;
};

EqRunKind kindOf(bool enabled, const ScalarCoefficients& c) {
  if (!enabled) return EqRunSkipped;
  // b == a: the band is transparent once each output equals its input.
  const bool transparent = sameBits(c.b0, 1.0) && sameBits(c.b1, c.a1) && sameBits(c.b2, c.a2);
  return transparent ? EqRunTransparent : EqRunFiltered;
}

ScalarCoefficients coefficientsOf(const EqBand& band) { return {band.b0, band.b1, band.b2, band.a1, band.a2}; }
ScalarCoefficients coefficientsOf(const EqRunningBand& band) {
  return {band.b0[0], band.b1[0], band.b2[0], band.a1[0], band.a2[0]};
}

// A non-finite left result restarts both channels from silence (the right one is
// recomputed from zero memory); a non-finite right result clears all memory.
template <typename Band>
__m128d recoverBand(Band& band, __m128d x, __m128d y) {
  const ScalarCoefficients c = coefficientsOf(band);
  const double xL = lane(x, 0), xR = lane(x, 1);
  double yL = lane(y, 0), yR = lane(y, 1);
  if (!std::isfinite(yL)) {
    keepBandMemory(band, EqBandMemory{});
    yL = 0.0;
    yR = c.b0 * xR + ((c.b1 * band.x1R - c.a1 * band.y1R) + (c.b2 * band.x2R - c.a2 * band.y2R));
  } else {
    band.x2L = band.x1L, band.x1L = xL, band.y2L = band.y1L, band.y1L = yL;
  }
  band.x2R = band.x1R, band.x1R = xR, band.y2R = band.y1R, band.y1R = yR;
  if (!std::isfinite(yR)) {
    keepBandMemory(band, EqBandMemory{});
    yR = 0.0;
  }
  return _mm_setr_pd(yL, yR);
}

// Samples of a span filtered band after band: the longest run, so that a wide group fills and
// drains once in it.
constexpr int kSpanChunk = kEqLongestRun;

template <int N, typename F>
[[gnu::always_inline]] inline void forEachOf(F&& f) {
  [&]<int... I>(std::integer_sequence<int, I...>) __attribute__((always_inline)) { (f.template operator()<I>(), ...); }(
      std::make_integer_sequence<int, N>{});
}

// N running bands from `first`, their memory in local variables while they filter a run; with
// Filtered, every one of them filters in full, so no band's kind need be looked at.
template <int N, bool Filtered, bool Checked>
struct EqBandGroup {
  EqRunningBand* bands;
  EqBandMemory memory[N];
  EqRunKind kinds[N];

  EqBandGroup(EqChain& chain, int first) : bands(chain.running + first) {
    forEachOf<N>([&]<int I>() __attribute__((always_inline)) {
      memory[I] = bandMemoryOf(bands[I]);
      kinds[I] = static_cast<EqRunKind>(chain.runningKind[first + I]);
    });
  }
  // A finite pair through the group's bands in order.
  [[gnu::always_inline]] __m128d run(__m128d x) {
    forEachOf<N>([&]<int I>() __attribute__((always_inline)) {
      if (Filtered)
        x = stepBand<Checked>(bands[I], memory[I], LaneCoefficients{bands[I]}, EqRunFiltered, x);
      else if (kinds[I] != EqRunSkipped)
        x = stepBand<Checked>(bands[I], memory[I], LaneCoefficients{bands[I]}, kinds[I], x);
    });
    return x;
  }
  void keep() {
    forEachOf<N>([&]<int I>() __attribute__((always_inline)) { keepBandMemory(bands[I], memory[I]); });
  }
};

// N filtering bands whose memory is chained: each band's input memory is the output memory of
// the band before it, as a chain in double leaves it. Held once, the memory takes fewer
// registers; each band steps exactly as stepBand steps it, without the check.
template <int N>
struct EqChainedGroup {
  EqRunningBand* bands;
  __m128d x1, x2;  // the first band's input memory
  __m128d y1[N], y2[N];

  EqChainedGroup(EqChain& chain, int first) : bands(chain.running + first) {
    x1 = _mm_load_pd(&bands[0].x1L), x2 = _mm_load_pd(&bands[0].x2L);
    forEachOf<N>([&]<int I>() __attribute__((always_inline)) {
      y1[I] = _mm_load_pd(&bands[I].y1L), y2[I] = _mm_load_pd(&bands[I].y2L);
    });
  }
  static bool chained(const EqChain& chain, int first) {
    for (int b = first + 1; b < first + N; ++b) {
      const EqRunningBand &band = chain.running[b], &before = chain.running[b - 1];
      if (!sameBits(band.x1L, before.y1L) || !sameBits(band.x1R, before.y1R) || !sameBits(band.x2L, before.y2L) ||
          !sameBits(band.x2R, before.y2R))
        return false;
    }
    return true;
  }
  [[gnu::always_inline]] __m128d run(__m128d x) {
    __m128d y[N];
    forEachOf<N>([&]<int I>() __attribute__((always_inline)) {
      if constexpr (I == 0)
        y[I] = filteredStep(LaneCoefficients{bands[I]}, x, x1, x2, y1[I], y2[I]);
      else
        y[I] = filteredStep(LaneCoefficients{bands[I]}, y[I - 1], y1[I - 1], y2[I - 1], y1[I], y2[I]);
    });
    x2 = x1, x1 = x;
    forEachOf<N>([&]<int I>() __attribute__((always_inline)) { y2[I] = y1[I], y1[I] = y[I]; });
    return y[N - 1];
  }
  void keep() {
    forEachOf<N>([&]<int I>() __attribute__((always_inline)) {
      if constexpr (I == 0)
        keepBandMemory(bands[I], EqBandMemory{x1, x2, y1[I], y2[I]});
      else
        keepBandMemory(bands[I], EqBandMemory{y1[I - 1], y2[I - 1], y1[I], y2[I]});
    });
  }
};

// The unchecked run of a group: false, leaving its memory alone, where some output was not finite.
template <typename Group>
bool runUnchecked(Group& group, const __m128d* in, __m128d* out, int frames) {
  __m128d unheard = _mm_setzero_pd();
  for (int i = 0; i < frames; ++i) {
    out[i] = group.run(in[i]);
    unheard = _mm_add_pd(unheard, _mm_sub_pd(out[i], out[i]));
  }
  if (!pairIsFinite(unheard)) [[unlikely]]
    return false;
  group.keep();
  return true;
}

// The group over a run from `in` into `out`. First without the per-sample check: a band's
// result that is not finite makes every later band's result non-finite too (each filtering
// band's b0 is nonzero, a skipped band passes it on), so a run whose outputs are all finite
// had none, and is exactly what the checked run gives. Only a run with one runs again,
// checked, from the memory as it was.
template <int N, bool Filtered>
void runGroupOverPairs(EqChain& chain, int first, const __m128d* in, __m128d* out, int frames, bool checkAfter) {
  if (checkAfter) {
    if constexpr (Filtered) {
      if (EqChainedGroup<N>::chained(chain, first)) {
        EqChainedGroup<N> group(chain, first);
        if (runUnchecked(group, in, out, frames)) return;
      }
    }
    EqBandGroup<N, Filtered, false> group(chain, first);
    if (runUnchecked(group, in, out, frames)) return;
  }
  EqBandGroup<N, Filtered, true> group(chain, first);
  for (int i = 0; i < frames; ++i) out[i] = group.run(in[i]);
  group.keep();
}

template <int N>
void runGroupOf(EqChain& chain, int first, const __m128d* in, __m128d* out, int frames) {
  bool filtered = true, checkAfter = true;
  for (int b = first; b < first + N; ++b) {
    filtered = filtered && chain.runningKind[b] == EqRunFiltered;
    checkAfter = checkAfter && (chain.runningKind[b] == EqRunSkipped || chain.running[b].b0[0] != 0.0);
  }
  if (filtered)
    runGroupOverPairs<N, true>(chain, first, in, out, frames, checkAfter);
  else
    runGroupOverPairs<N, false>(chain, first, in, out, frames, checkAfter);
}

// The `count` bands from `first` all filter, each with a nonzero b0, as a wide group needs.
bool runsWide(const EqChain& chain, int first, int count) {
  if (first + count > chain.runningCount) return false;
  for (int b = first; b < first + count; ++b)
    if (chain.runningKind[b] != EqRunFiltered || chain.running[b].b0[0] == 0.0) return false;
  return true;
}

}  // namespace

void runBandsOverPairs(EqChain& chain, __m128* pairs, int frames) {
  // Each group reads the run as it came and writes it to the other buffer, so that a group can run again.
  __m128d inputs[kEqLongestRun], other[kEqLongestRun];
  for (int i = 0; i < frames; ++i) inputs[i] = chainInputOf(pairs[i]);
  __m128d* from = inputs;
  __m128d* to = other;
  // SSE2 groups of up to four bands over [first, end).
  const auto plainGroups = [&](int first, int end) {
    for (; first < end; first += 4) {
      switch (std::min(end - first, 4)) {
        case 1: runGroupOf<1>(chain, first, from, to, frames); break;
        case 2: runGroupOf<2>(chain, first, from, to, frames); break;
        case 3: runGroupOf<3>(chain, first, from, to, frames); break;
        default: runGroupOf<4>(chain, first, from, to, frames); break;
      }
      std::swap(from, to);
    }
  };
  const EqWideKernels& wide = eqWideKernels();
  // The widest kernel whose group starts at band `b`, or null.
  const auto wideAt = [&](int b) -> const EqWideKernel* {
    for (int k = 0; k < wide.count; ++k)
      if (runsWide(chain, b, wide.kernels[k]->bands)) return wide.kernels[k];
    return nullptr;
  };
  const int count = chain.runningCount;
  int first = 0;
  while (first < count) {
    if (const EqWideKernel* kernel = wideAt(first)) {
      if (kernel->run(chain.running + first, from, to, frames))
        std::swap(from, to);
      else
        plainGroups(first, first + kernel->bands);  // some output not finite: checked, from the memory as it was
      first += kernel->bands;
      continue;
    }
    // Up to four bands, ending where a wide group could start.
    int end = std::min(count, first + 4);
    for (int b = first + 1; wide.count > 0 && b < end; ++b)
      if (wideAt(b)) end = b;
    plainGroups(first, end);
    first = end;
  }
  for (int i = 0; i < frames; ++i) pairs[i] = chainOutputOf(from[i]);
}

namespace {

// Lanes 0 and 1 of every pair finite and none -0, two pairs at a time.
bool pairsKeepTheRest(const __m128* pairs, int frames) {
  const __m128i exponent = _mm_set1_epi32(0x7f800000), negativeZero = _mm_set1_epi32(static_cast<int>(0x80000000u));
  const auto flagged = [&](__m128 lanes) {
    const __m128i bits = _mm_castps_si128(lanes);
    return _mm_or_si128(_mm_cmpeq_epi32(_mm_and_si128(bits, exponent), exponent), _mm_cmpeq_epi32(bits, negativeZero));
  };
  __m128i found = _mm_setzero_si128();
  int i = 0;
  for (; i + 2 <= frames; i += 2) found = _mm_or_si128(found, flagged(_mm_movelh_ps(pairs[i], pairs[i + 1])));
  if (i < frames) found = _mm_or_si128(found, flagged(_mm_movelh_ps(pairs[i], pairs[i])));
  return _mm_movemask_epi8(found) == 0;
}

}  // namespace

void runEqOverPairs(EqChain& chain, __m128* pairs, int frames) {
  if (chain.runningCount == 0) return;
  int resting = 0;
  if (eqChainAtRest(chain)) {
    if (pairsKeepTheRest(pairs, frames)) {
      resting = frames;
    } else {
      for (; resting < frames; ++resting) {
        const __m128 pair = finiteOrZero(pairs[resting]);
        if (!keepsTheRest(pair)) break;
        pairs[resting] = pair;
      }
    }
    EqRestHistory history;
    for (int i = resting > 2 ? resting - 2 : 0; i < resting; ++i) passAtRest(history, pairs[i]);
    keepRestingMemory(chain, history);
  }
  if (resting < frames) runBandsOverPairs(chain, pairs + resting, frames - resting);
}

namespace {

void processEqChunk(EqChain& chain, float* left, float* right, int frames) {
  // Every sample finite and none -0: a chain at rest hands them all on unchanged.
  if (eqChainAtRest(chain) && !spanHasNonFiniteOrNegativeZero(left, frames) &&
      !spanHasNonFiniteOrNegativeZero(right, frames)) {
    EqRestHistory history;
    for (int i = frames > 2 ? frames - 2 : 0; i < frames; ++i) passAtRest(history, pairOf(left[i], right[i]));
    keepRestingMemory(chain, history);
    return;
  }
  __m128 pairs[kSpanChunk];
  for (int i = 0; i < frames; ++i) pairs[i] = pairOf(left[i], right[i]);
  runBandsOverPairs(chain, pairs, frames);
  for (int i = 0; i < frames; ++i) {
    left[i] = leftOf(pairs[i]);
    right[i] = rightOf(pairs[i]);
  }
}

}  // namespace

void adoptNewestEqList(EqChain& chain) {
  const std::uint8_t previous = chain.parked.exchange(chain.audioList, std::memory_order_acq_rel);
  chain.audioList = previous & 3;
  const EqBandList& list = chain.lists[chain.audioList];

  EqBandMemory kept[kEqSlots];
  std::uint32_t keptIds[kEqSlots];
  const int keptCount = chain.runningCount;
  for (int i = 0; i < keptCount; ++i) {
    kept[i] = bandMemoryOf(chain.running[i]);
    keptIds[i] = chain.runningIds[i];
  }
  const int count = list.count < 0 ? 0 : (list.count > kEqSlots ? kEqSlots : list.count);
  for (int i = 0; i < count; ++i) {
    const EqStage& stage = list.stages[i];
    EqRunningBand& band = chain.running[i];
    band = EqRunningBand{{stage.b0, stage.b0}, {stage.b1, stage.b1}, {stage.b2, stage.b2},
                         {stage.a1, stage.a1}, {stage.a2, stage.a2}};
    for (int j = 0; j < keptCount; ++j) {
      if (keptIds[j] == stage.memoryId) {
        keepBandMemory(band, kept[j]);
        break;
      }
    }
    chain.runningIds[i] = stage.memoryId;
    chain.runningKind[i] = kindOf(stage.enabled, coefficientsOf(band));
  }
  chain.runningCount = count;
  bool allFiltered = true;
  for (int i = 0; i < count; ++i) allFiltered = allFiltered && chain.runningKind[i] == EqRunFiltered;
  chain.runningAllFiltered = allFiltered;
}

__m128d restartBand(EqBand& band, __m128d x, __m128d y) { return recoverBand(band, x, y); }
__m128d restartBand(EqRunningBand& band, __m128d x, __m128d y) { return recoverBand(band, x, y); }

void processBands(EqBand* bands, int count, float& left, float& right) {
  __m128d x = chainInputOf(pairOf(left, right));
  bool ran = false;
  for (int i = 0; i < count; ++i) {
    const EqRunKind kind = kindOf(bands[i].enabled, coefficientsOf(bands[i]));
    if (kind == EqRunSkipped) continue;
    x = runBand(bands[i], BandCoefficients{bands[i]}, kind, x);
    ran = true;
  }
  if (!ran) return;
  const __m128 out = chainOutputOf(x);
  left = leftOf(out);
  right = rightOf(out);
}

void processBand(EqBand& band, float& left, float& right) { processBands(&band, 1, left, right); }

void processEqChain(EqChain& chain, float& left, float& right) {
  const __m128 out = runEqBands(chain, pairOf(left, right));
  left = leftOf(out);
  right = rightOf(out);
}

bool eqChainAtRest(const EqChain& chain) {
  for (int i = 0; i < chain.runningCount; ++i) {
    const auto kind = static_cast<EqRunKind>(chain.runningKind[i]);
    if (kind == EqRunFiltered) return false;
    if (kind == EqRunTransparent) {
      const EqRunningBand& band = chain.running[i];
      if (!sameBits(band.x1L, band.y1L) || !sameBits(band.x1R, band.y1R) || !sameBits(band.x2L, band.y2L) ||
          !sameBits(band.x2R, band.y2R))
        return false;
    }
  }
  return true;
}

void keepRestingMemory(EqChain& chain, const EqRestHistory& history) {
  if (history.count == 0) return;
  const __m128d last = _mm_cvtps_pd(history.last);
  for (int i = 0; i < chain.runningCount; ++i) {
    if (chain.runningKind[i] != EqRunTransparent) continue;
    EqRunningBand& band = chain.running[i];
    const __m128d beforeLast = history.count > 1 ? _mm_cvtps_pd(history.beforeLast) : _mm_load_pd(&band.x1L);
    keepBandMemory(band, EqBandMemory{last, beforeLast, last, beforeLast});
  }
}

void processEqSpan(EqChain& chain, float* left, float* right, int frames) {
  takeNewestEqList(chain);
  if (chain.runningCount == 0) return;
  for (int first = 0; first < frames; first += kSpanChunk) {
    const int count = frames - first < kSpanChunk ? frames - first : kSpanChunk;
    processEqChunk(chain, left + first, right + first, count);
  }
}

EqBand runningBand(const EqChain& chain, int index) {
  EqBand band;
  if (index < 0 || index >= kEqSlots) return band;
  const EqRunningBand& running = chain.running[index];
  const ScalarCoefficients c = coefficientsOf(running);
  band.b0 = c.b0, band.b1 = c.b1, band.b2 = c.b2, band.a1 = c.a1, band.a2 = c.a2;
  band.enabled = chain.runningKind[index] != EqRunSkipped;
  keepBandMemory(band, bandMemoryOf(running));
  return band;
}
