// The wide EQ group for AVX: two bands a register. Built with -mavx.
#include <immintrin.h>

#include "engine/eq/eq_wide.h"

namespace {

constexpr int kBandsPerRegister = 2;
using Lanes = __m256d;
using LaneMask = __m256i;

inline Lanes enteringWith(__m128d input, Lanes last) {
  return _mm256_insertf128_pd(_mm256_castpd128_pd256(input), _mm256_castpd256_pd128(last), 1);
}

inline __m128d topPair(Lanes v) { return _mm256_extractf128_pd(v, 1); }

}  // namespace

#include "engine/eq/eq_wide_kernel.h"

static_assert(kGroupBands == kEqAvxGroupBands);

bool runEqGroupAvx(EqRunningBand* bands, const __m128d* in, __m128d* out, int frames) {
  return runWideBands(bands, in, out, frames);
}
