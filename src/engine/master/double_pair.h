// Two doubles in one SSE2 register: the master bus runs left and right (or two arguments of one
// curve) through the same instructions. Plain IEEE lane arithmetic, so every lane rounds exactly
// as the scalar expression would.
#pragma once

#include <emmintrin.h>

#include <cstdint>

using Pair = double __attribute__((vector_size(16)));
using PairBits = std::int64_t __attribute__((vector_size(16)));
// Four floats, for followers that run side by side or for four samples of one.
using FloatQuad = float __attribute__((vector_size(16)));

// The same value in both lanes.
constexpr Pair both(double v) { return Pair{v, v}; }

inline Pair absolute(Pair v) { return reinterpret_cast<Pair>(reinterpret_cast<PairBits>(v) & INT64_MAX); }

inline double laneSum(Pair v) { return v[0] + v[1]; }

// One bit per lane from a comparison: a single instruction instead of a branch per lane.
inline int laneMask(PairBits comparison) { return _mm_movemask_pd(reinterpret_cast<__m128d>(comparison)); }

// Comparisons are false for NaN, so these double as finiteness checks.
inline bool bothBelow(Pair v, Pair limit) { return laneMask(v < limit) == 3; }

// Lanes of a where the mask is set, of b elsewhere.
inline Pair select(PairBits mask, Pair a, Pair b) {
  return reinterpret_cast<Pair>((reinterpret_cast<PairBits>(a) & mask) | (reinterpret_cast<PairBits>(b) & ~mask));
}
