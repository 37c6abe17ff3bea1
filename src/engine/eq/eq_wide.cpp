// The wide EQ group. Only the functions marked for AVX use it, and they are reached only after
// eqWideKernelUsable, so the rest of the program stays plain x86-64.
#include "engine/eq/eq_wide.h"

#include <immintrin.h>

#include <cstdlib>
#include <utility>

#include "engine/eq/eq.h"

namespace {

// KORVEL_PLAIN_CPU in the environment keeps to the SSE2 groups, so that tests can run them on any CPU.
bool wideKernelAtLoad() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx") && std::getenv("KORVEL_PLAIN_CPU") == nullptr;
}

const bool wideKernel = wideKernelAtLoad();

constexpr int kPairs = kEqWideBands / 2;
// Steps from a sample's entry into the first band to its leaving the last: band b works on
// sample i - b at step i.
constexpr int kLag = kEqWideBands - 1;

#define KORVEL_WIDE [[gnu::target("avx"), gnu::always_inline]] inline

template <typename F>
KORVEL_WIDE void forEachPair(F&& f) {
  [&]<int... J>(std::integer_sequence<int, J...>) __attribute__((target("avx"), always_inline)) {
    (f.template operator()<J>(), ...);
  }(std::make_integer_sequence<int, kPairs>{});
}

// Two bands' left/right doubles side by side: the earlier band's in the low half.
KORVEL_WIDE __m256d sideBySide(const double* earlier, const double* later) {
  return _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_load_pd(earlier)), _mm_load_pd(later), 1);
}

// Each pair's coefficients as four lanes, kept in memory: read as operands, never spilled.
struct WideCoefficients {
  double b0[kPairs][4], b1[kPairs][4], b2[kPairs][4], a1[kPairs][4], a2[kPairs][4];
};

// Each pair's memory, apart from the coefficients so that nothing takes its address and it
// stays in registers.
struct WideMemory {
  __m256d x1[kPairs], x2[kPairs], y1[kPairs], y2[kPairs];
};

KORVEL_WIDE void loadGroup(const EqRunningBand* bands, WideCoefficients& c, WideMemory& m) {
  forEachPair([&]<int J>() __attribute__((target("avx"), always_inline)) {
    const EqRunningBand &earlier = bands[2 * J], &later = bands[2 * J + 1];
    _mm256_storeu_pd(c.b0[J], sideBySide(earlier.b0, later.b0));
    _mm256_storeu_pd(c.b1[J], sideBySide(earlier.b1, later.b1));
    _mm256_storeu_pd(c.b2[J], sideBySide(earlier.b2, later.b2));
    _mm256_storeu_pd(c.a1[J], sideBySide(earlier.a1, later.a1));
    _mm256_storeu_pd(c.a2[J], sideBySide(earlier.a2, later.a2));
    m.x1[J] = sideBySide(&earlier.x1L, &later.x1L);
    m.x2[J] = sideBySide(&earlier.x2L, &later.x2L);
    m.y1[J] = sideBySide(&earlier.y1L, &later.y1L);
    m.y2[J] = sideBySide(&earlier.y2L, &later.y2L);
  });
}

KORVEL_WIDE void keepHalves(__m256d both, double* earlier, double* later) {
  _mm_store_pd(earlier, _mm256_castpd256_pd128(both));
  _mm_store_pd(later, _mm256_extractf128_pd(both, 1));
}

KORVEL_WIDE void keepGroup(EqRunningBand* bands, const WideMemory& m) {
  forEachPair([&]<int J>() __attribute__((target("avx"), always_inline)) {
    EqRunningBand &earlier = bands[2 * J], &later = bands[2 * J + 1];
    keepHalves(m.x1[J], &earlier.x1L, &later.x1L);
    keepHalves(m.x2[J], &earlier.x2L, &later.x2L);
    keepHalves(m.y1[J], &earlier.y1L, &later.y1L);
    keepHalves(m.y2[J], &earlier.y2L, &later.y2L);
  });
}

// One step of every band: pair J's earlier band takes the later band of pair J - 1 (or the
// group's input) from the step before, its later band the earlier one's. The arithmetic is
// filteredStep's, term by term. Masked: only the lanes whose sample lies in the run move on.
template <bool Masked>
KORVEL_WIDE __m128d wideStep(const WideCoefficients& c, WideMemory& m, __m128d input, int step, int frames) {
  __m256d x[kPairs];
  forEachPair([&]<int J>() __attribute__((target("avx"), always_inline)) {
    if constexpr (J == 0)
      x[J] = _mm256_permute2f128_pd(_mm256_castpd128_pd256(input), m.y1[0], 0x20);
    else
      x[J] = _mm256_permute2f128_pd(m.y1[J - 1], m.y1[J], 0x21);
  });
  forEachPair([&]<int J>() __attribute__((target("avx"), always_inline)) {
    const __m256d term1 =
        _mm256_sub_pd(_mm256_mul_pd(_mm256_loadu_pd(c.b1[J]), m.x1[J]), _mm256_mul_pd(_mm256_loadu_pd(c.a1[J]), m.y1[J]));
    const __m256d term2 =
        _mm256_sub_pd(_mm256_mul_pd(_mm256_loadu_pd(c.b2[J]), m.x2[J]), _mm256_mul_pd(_mm256_loadu_pd(c.a2[J]), m.y2[J]));
    const __m256d y = _mm256_add_pd(_mm256_mul_pd(_mm256_loadu_pd(c.b0[J]), x[J]), _mm256_add_pd(term1, term2));
    if constexpr (Masked) {
      const int earlier = step - 2 * J, later = earlier - 1;
      const long long earlierMoves = earlier >= 0 && earlier < frames ? -1 : 0;
      const long long laterMoves = later >= 0 && later < frames ? -1 : 0;
      const __m256d moves = _mm256_castsi256_pd(_mm256_set_epi64x(laterMoves, laterMoves, earlierMoves, earlierMoves));
      m.x2[J] = _mm256_blendv_pd(m.x2[J], m.x1[J], moves);
      m.x1[J] = _mm256_blendv_pd(m.x1[J], x[J], moves);
      m.y2[J] = _mm256_blendv_pd(m.y2[J], m.y1[J], moves);
      m.y1[J] = _mm256_blendv_pd(m.y1[J], y, moves);
    } else {
      m.x2[J] = m.x1[J], m.x1[J] = x[J], m.y2[J] = m.y1[J], m.y1[J] = y;
    }
  });
  return _mm256_extractf128_pd(m.y1[kPairs - 1], 1);
}

#undef KORVEL_WIDE

}  // namespace

bool eqWideKernelUsable() { return wideKernel; }

[[gnu::target("avx")]] bool runWideGroup(EqRunningBand* bands, const __m128d* in, __m128d* out, int frames) {
  WideCoefficients c;
  WideMemory m;
  loadGroup(bands, c, m);
  const int steps = frames + kLag;
  int step = 0;
  // Filling: the later bands have no sample yet. Draining: the earlier ones have none left.
  for (; step < kLag; ++step) wideStep<true>(c, m, step < frames ? in[step] : _mm_setzero_pd(), step, frames);
  for (; step < frames; ++step) out[step - kLag] = wideStep<false>(c, m, in[step], step, frames);
  for (; step < steps; ++step) out[step - kLag] = wideStep<true>(c, m, _mm_setzero_pd(), step, frames);
  // x - x is +0 for a finite x and NaN otherwise; or-ing the bits keeps any NaN a NaN.
  __m128d unheard = _mm_setzero_pd();
  for (int i = 0; i < frames; ++i) unheard = _mm_or_pd(unheard, _mm_sub_pd(out[i], out[i]));
  if (_mm_movemask_pd(_mm_cmpord_pd(unheard, unheard)) != 3) return false;
  keepGroup(bands, m);
  return true;
}
