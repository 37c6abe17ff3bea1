// A stereo sample in one SSE register: lane 0 left, lane 1 right. The voice keeps its
// sample there from the read through the EQ; lanes 2 and 3 carry no meaning and are
// never looked at. Lane arithmetic rounds exactly as the scalar expression would.
#pragma once

#include <emmintrin.h>

inline __m128 pairOf(float left, float right) { return _mm_unpacklo_ps(_mm_set_ss(left), _mm_set_ss(right)); }

inline float leftOf(__m128 pair) { return _mm_cvtss_f32(pair); }
inline float rightOf(__m128 pair) { return _mm_cvtss_f32(_mm_shuffle_ps(pair, pair, _MM_SHUFFLE(1, 1, 1, 1))); }

// Lanes 0 and 1 of `high` into lanes 2 and 3 of the result, above lanes 0 and 1 of `low`.
inline __m128 stackPairs(__m128 low, __m128 high) { return _mm_movelh_ps(low, high); }
// Lanes 2 and 3 down into lanes 0 and 1.
inline __m128 upperPair(__m128 v) { return _mm_movehl_ps(v, v); }

// All ones in each lane holding a finite value: v - v is 0 there and NaN for NaN and infinities.
// No constant to keep in a register.
inline __m128 finiteMask(__m128 v) {
  const __m128 zeroWhereFinite = _mm_sub_ps(v, v);
  return _mm_cmpord_ps(zeroWhereFinite, zeroWhereFinite);
}

inline __m128d finiteMask(__m128d v) {
  const __m128d zeroWhereFinite = _mm_sub_pd(v, v);
  return _mm_cmpord_pd(zeroWhereFinite, zeroWhereFinite);
}

inline bool pairIsFinite(__m128 pair) { return (_mm_movemask_ps(finiteMask(pair)) & 3) == 3; }
inline bool pairIsFinite(__m128d pair) { return _mm_movemask_pd(finiteMask(pair)) == 3; }

// A non-finite lane becomes +0.
inline __m128 finiteOrZero(__m128 v) { return _mm_and_ps(v, finiteMask(v)); }
