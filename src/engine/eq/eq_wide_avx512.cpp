// The wide EQ group for AVX-512: four bands a register. Built with -mavx512f.
#if defined(__GNUC__) && !defined(__clang__)
// GCC's AVX-512 intrinsics start their masked forms from a deliberately undefined vector.
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>

#include "engine/eq/eq_wide.h"

namespace {

constexpr int kBandsPerRegister = 4;
using Lanes = __m512d;
using LaneMask = __m512i;

inline Lanes enteringWith(__m128d input, Lanes last) {
  const __m512d wide = _mm512_castpd128_pd512(input);
  const __m512i everywhere = _mm512_castpd_si512(_mm512_shuffle_f64x2(wide, wide, 0));
  // Lanes 6 and 7 of `everywhere`, then lanes 0 to 5 of `last`.
  return _mm512_castsi512_pd(_mm512_alignr_epi64(_mm512_castpd_si512(last), everywhere, 6));
}

inline __m128d topPair(Lanes v) { return _mm_castps_pd(_mm512_extractf32x4_ps(_mm512_castpd_ps(v), 3)); }

}  // namespace

#include "engine/eq/eq_wide_kernel.h"

static_assert(kGroupBands == kEqAvx512GroupBands);

bool runEqGroupAvx512(EqRunningBand* bands, const __m128d* in, __m128d* out, int frames) {
  return runWideBands(bands, in, out, frames);
}
