// Plain arithmetic over spans of samples, four at a time in SSE2 registers. Lane arithmetic rounds
// exactly as the scalar expression would, so each sample comes out as its scalar loop gives it.
#pragma once

#include <emmintrin.h>

#include <bit>
#include <cstdint>

// to[i] += from[i].
inline void addSpan(float* to, const float* from, int frames) {
  int i = 0;
  for (; i + 4 <= frames; i += 4) _mm_storeu_ps(to + i, _mm_add_ps(_mm_loadu_ps(to + i), _mm_loadu_ps(from + i)));
  for (; i < frames; ++i) to[i] += from[i];
}

// to[i] += from[i] * gain.
inline void addScaledSpan(float* to, const float* from, float gain, int frames) {
  const __m128 g = _mm_set1_ps(gain);
  int i = 0;
  for (; i + 4 <= frames; i += 4)
    _mm_storeu_ps(to + i, _mm_add_ps(_mm_loadu_ps(to + i), _mm_mul_ps(_mm_loadu_ps(from + i), g)));
  for (; i < frames; ++i) to[i] += from[i] * gain;
}

// x[i] *= gains[i].
inline void scaleSpan(float* x, const float* gains, int frames) {
  int i = 0;
  for (; i + 4 <= frames; i += 4) _mm_storeu_ps(x + i, _mm_mul_ps(_mm_loadu_ps(x + i), _mm_loadu_ps(gains + i)));
  for (; i < frames; ++i) x[i] *= gains[i];
}

// The largest |x[i]| and `peak`; a NaN never becomes the peak, as with fmax.
inline float peakOfSpan(const float* x, int frames, float peak) {
  const __m128 magnitudeBits = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
  __m128 most = _mm_set1_ps(peak);
  int i = 0;
  // maxps answers its second operand where either is NaN.
  for (; i + 4 <= frames; i += 4) most = _mm_max_ps(_mm_and_ps(_mm_loadu_ps(x + i), magnitudeBits), most);
  most = _mm_max_ps(most, _mm_movehl_ps(most, most));
  most = _mm_max_ss(most, _mm_shuffle_ps(most, most, 1));
  float result = _mm_cvtss_f32(most);
  for (; i < frames; ++i) {
    const float magnitude = x[i] < 0.0f ? -x[i] : x[i];
    result = magnitude > result ? magnitude : result;
  }
  return result;
}

// Per lane, all ones where x is NaN or infinite, and where x is -0.
inline __m128i nonFiniteLanes(__m128i bits) {
  const __m128i exponent = _mm_set1_epi32(0x7f800000);
  return _mm_cmpeq_epi32(_mm_and_si128(bits, exponent), exponent);
}
inline __m128i negativeZeroLanes(__m128i bits) {
  return _mm_cmpeq_epi32(bits, _mm_set1_epi32(static_cast<int>(0x80000000u)));
}
inline __m128i zeroLanes(__m128i bits) {
  return _mm_cmpeq_epi32(_mm_and_si128(bits, _mm_set1_epi32(0x7fffffff)), _mm_setzero_si128());
}

// Whether `lanes` marks some x[i]; the same test on the scalar tail through its bits.
template <typename Lanes>
inline bool anyLaneOfSpan(const float* x, int frames, Lanes lanes) {
  __m128i found = _mm_setzero_si128();
  int i = 0;
  for (; i + 4 <= frames; i += 4)
    found = _mm_or_si128(found, lanes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(x + i))));
  for (; i < frames; ++i) found = _mm_or_si128(found, lanes(_mm_cvtsi32_si128(std::bit_cast<int>(x[i]))));
  return _mm_movemask_epi8(found) != 0;
}

// Some x[i] is NaN or infinite.
inline bool spanHasNonFinite(const float* x, int frames) { return anyLaneOfSpan(x, frames, nonFiniteLanes); }

// Some x[i] is NaN or infinite, or -0.
inline bool spanHasNonFiniteOrNegativeZero(const float* x, int frames) {
  return anyLaneOfSpan(x, frames,
                       [](__m128i bits) { return _mm_or_si128(nonFiniteLanes(bits), negativeZeroLanes(bits)); });
}

// Every x[i] is 0 or not finite: nothing a finite-or-zero reading would hear.
inline bool spanIsSilent(const float* x, int frames) {
  return !anyLaneOfSpan(x, frames, [](__m128i bits) {
    return _mm_andnot_si128(_mm_or_si128(zeroLanes(bits), nonFiniteLanes(bits)), _mm_set1_epi32(-1));
  });
}

// Every x[i] is nonzero and no larger in magnitude than `bound` (so not NaN either).
inline bool spanIsNonZeroWithin(const float* x, int frames, float bound) {
  const __m128 magnitudeBits = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
  const __m128 zero = _mm_setzero_ps(), limit = _mm_set1_ps(bound);
  __m128 inside = _mm_castsi128_ps(_mm_set1_epi32(-1));
  int i = 0;
  for (; i + 4 <= frames; i += 4) {
    const __m128 magnitude = _mm_and_ps(_mm_loadu_ps(x + i), magnitudeBits);
    inside = _mm_and_ps(inside, _mm_and_ps(_mm_cmpgt_ps(magnitude, zero), _mm_cmple_ps(magnitude, limit)));
  }
  bool all = _mm_movemask_ps(inside) == 0xF;
  for (; i < frames; ++i) {
    const float magnitude = x[i] < 0.0f ? -x[i] : x[i];
    all = all && magnitude > 0.0f && magnitude <= bound;
  }
  return all;
}
