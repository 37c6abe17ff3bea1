// The audio side's EQ kernel: a stereo pair through the running bands, both channels in
// one SSE2 register, in double from the first band to the last: a chain rounds to float once,
// at its end. Inline, so that the pad voice keeps its pair in a register from the sample read
// to its last band.
#pragma once

#include "engine/eq/eq.h"
#include "shared/stereo_pair.h"

// Swaps in the list the editor parked and carries each band's memory over by its id.
void adoptNewestEqList(EqChain& chain);

inline void takeNewestEqList(EqChain& chain) {
  if (chain.parked.load(std::memory_order_relaxed) & kEqListFresh) [[unlikely]]
    adoptNewestEqList(chain);
}

// The rare end of a band step whose result is not finite: the band restarts from silence.
__m128d restartBand(EqBand& band, __m128d x, __m128d y);
__m128d restartBand(EqRunningBand& band, __m128d x, __m128d y);

// A chain's input, non-finite lanes as +0, and its output, rounded to float: a result too
// large for a float leaves as +0.
[[gnu::always_inline]] inline __m128d chainInputOf(__m128 pair) { return _mm_cvtps_pd(finiteOrZero(pair)); }
[[gnu::always_inline]] inline __m128 chainOutputOf(__m128d y) { return finiteOrZero(_mm_cvtpd_ps(y)); }

// Where runBand takes the coefficients from: the running list's lane pairs, or a lone
// band's own fields, spread to both lanes.
struct LaneCoefficients {
  const EqRunningBand& c;
  __m128d b0() const { return _mm_load_pd(c.b0); }
  __m128d b1() const { return _mm_load_pd(c.b1); }
  __m128d b2() const { return _mm_load_pd(c.b2); }
  __m128d a1() const { return _mm_load_pd(c.a1); }
  __m128d a2() const { return _mm_load_pd(c.a2); }
};

struct BandCoefficients {
  const EqBand& band;
  __m128d b0() const { return _mm_set1_pd(band.b0); }
  __m128d b1() const { return _mm_set1_pd(band.b1); }
  __m128d b2() const { return _mm_set1_pd(band.b2); }
  __m128d a1() const { return _mm_set1_pd(band.a1); }
  __m128d a2() const { return _mm_set1_pd(band.a2); }
};

// A band's memory as left/right pairs, loaded once so that a span filters in registers.
struct EqBandMemory {
  __m128d x1, x2, y1, y2;
};

template <typename Band>
[[gnu::always_inline]] inline EqBandMemory bandMemoryOf(const Band& band) {
  return {_mm_load_pd(&band.x1L), _mm_load_pd(&band.x2L), _mm_load_pd(&band.y1L), _mm_load_pd(&band.y2L)};
}

template <typename Band>
[[gnu::always_inline]] inline void keepBandMemory(Band& band, const EqBandMemory& m) {
  _mm_store_pd(&band.x1L, m.x1);
  _mm_store_pd(&band.x2L, m.x2);
  _mm_store_pd(&band.y1L, m.y1);
  _mm_store_pd(&band.y2L, m.y2);
}

// The filtering step of a band in direct form: y = b0 x + ((b1 x1 - a1 y1) + (b2 x2 - a2 y2)).
template <typename Coefficients>
[[gnu::always_inline]] inline __m128d filteredStep(Coefficients c, __m128d x, __m128d x1, __m128d x2, __m128d y1,
                                                   __m128d y2) {
  const __m128d term1 = _mm_sub_pd(_mm_mul_pd(c.b1(), x1), _mm_mul_pd(c.a1(), y1));
  const __m128d term2 = _mm_sub_pd(_mm_mul_pd(c.b2(), x2), _mm_mul_pd(c.a2(), y2));
  return _mm_add_pd(_mm_mul_pd(c.b0(), x), _mm_add_pd(term1, term2));
}

// One band on a finite pair, its memory in `m`; `band` is written only by the rare
// recovery, which works on the band's own fields. Unchecked, a result that is not finite
// leaves as it is, to be found after a run. The feedback terms are summed apart from b0 x, so
// that a transparent band whose memory matches (x1 == y1, x2 == y2) yields exactly x + 0.0:
// then the arithmetic is skipped without changing a bit of the output or of the memory.
template <bool Checked = true, typename Band, typename Coefficients>
[[gnu::always_inline]] inline __m128d stepBand(Band& band, EqBandMemory& m, Coefficients c, EqRunKind kind,
                                               __m128d x) {
  if (kind == EqRunTransparent) {
    const __m128i same = _mm_and_si128(_mm_cmpeq_epi32(_mm_castpd_si128(m.x1), _mm_castpd_si128(m.y1)),
                                       _mm_cmpeq_epi32(_mm_castpd_si128(m.x2), _mm_castpd_si128(m.y2)));
    if (_mm_movemask_epi8(same) == 0xFFFF) {
      const __m128d y = _mm_add_pd(x, _mm_setzero_pd());
      m = {x, m.x1, y, m.x1};
      return y;
    }
  }
  const __m128d y = filteredStep(c, x, m.x1, m.x2, m.y1, m.y2);
  if (Checked && !pairIsFinite(y)) [[unlikely]] {
    keepBandMemory(band, m);
    const __m128d restarted = restartBand(band, x, y);
    m = bandMemoryOf(band);
    return restarted;
  }
  m = {x, m.x1, y, m.y1};
  return y;
}

// The same with the memory in the band.
template <typename Band, typename Coefficients>
[[gnu::always_inline]] inline __m128d runBand(Band& band, Coefficients c, EqRunKind kind, __m128d x) {
  EqBandMemory m = bandMemoryOf(band);
  const __m128d y = stepBand(band, m, c, kind, x);
  keepBandMemory(band, m);
  return y;
}

// The bands in use, in order, on a pair, with the list already taken; without bands the
// pair passes untouched.
[[gnu::always_inline]] inline __m128 runRunningBands(EqChain& chain, __m128 pair) {
  const int count = chain.runningCount;
  if (count == 0) return pair;
  __m128d x = chainInputOf(pair);
  if (chain.runningAllFiltered) {
    // The common shaped chain: no band to look up, skip or short-cut.
    for (int i = 0; i < count; ++i) x = runBand(chain.running[i], LaneCoefficients{chain.running[i]}, EqRunFiltered, x);
    return chainOutputOf(x);
  }
  for (int i = 0; i < count; ++i) {
    const auto kind = static_cast<EqRunKind>(chain.runningKind[i]);
    if (kind != EqRunSkipped) x = runBand(chain.running[i], LaneCoefficients{chain.running[i]}, kind, x);
  }
  return chainOutputOf(x);
}

// The bands in use, with the list already taken, over a run of up to kEqLongestRun pairs in place,
// four bands at a time: a group's memory stays in registers for the run, and its bands overlap
// from sample to sample; each band sees every sample as it would sample by sample.
constexpr int kEqLongestRun = 256;
void runBandsOverPairs(EqChain& chain, __m128* pairs, int frames);

// A run of pairs in place through the bands in use, with the list already taken, each pair as
// runRunningBands gives it. A chain at rest hands the run on up to the first pair that ends the rest.
void runEqOverPairs(EqChain& chain, __m128* pairs, int frames);

// The newest list, then its bands.
[[gnu::always_inline]] inline __m128 runEqBands(EqChain& chain, __m128 pair) {
  takeNewestEqList(chain);
  return runRunningBands(chain, pair);
}

// A chain at rest: every running band is skipped, or transparent with its memory matching. Such
// a chain hands each finite sample on unchanged as long as no lane is -0, which the shortcut
// would turn into +0 and so end the match; a non-finite lane becomes +0 as always.
bool eqChainAtRest(const EqChain& chain);

// The last two pairs a resting chain has passed, and how many it passed.
struct EqRestHistory {
  __m128 last = _mm_setzero_ps();
  __m128 beforeLast = _mm_setzero_ps();
  int count = 0;
};

// True when the pair leaves the chain at rest; lanes 0 and 1 only.
[[gnu::always_inline]] inline bool keepsTheRest(__m128 pair) {
  const __m128i negativeZero = _mm_set1_epi32(static_cast<int>(0x80000000u));
  return (_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(_mm_castps_si128(pair), negativeZero))) & 3) == 0;
}

[[gnu::always_inline]] inline void passAtRest(EqRestHistory& history, __m128 pair) {
  history.beforeLast = history.last;
  history.last = pair;
  ++history.count;
}

// Leaves each transparent band's memory as its shortcut would have after the history's pairs.
void keepRestingMemory(EqChain& chain, const EqRestHistory& history);
