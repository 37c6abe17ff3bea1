// Two doubles in one SSE2 register: the master bus runs left and right (or two arguments of one
// curve) through the same instructions. Plain IEEE lane arithmetic, so every lane rounds exactly
// as the scalar expression would.
#pragma once

#include <cstdint>

using Pair = double __attribute__((vector_size(16)));
using PairBits = std::int64_t __attribute__((vector_size(16)));

inline Pair absolute(Pair v) { return reinterpret_cast<Pair>(reinterpret_cast<PairBits>(v) & INT64_MAX); }

inline double laneSum(Pair v) { return v[0] + v[1]; }

// Comparisons are false for NaN, so these double as finiteness checks.
inline bool bothBelow(Pair v, double limit) {
  const PairBits below = v < limit;
  return below[0] && below[1];
}

inline bool eitherBelow(Pair v, double limit) {
  const PairBits below = v < limit;
  return below[0] || below[1];
}

// Lanes of a where the mask is set, of b elsewhere.
inline Pair select(PairBits mask, Pair a, Pair b) {
  return reinterpret_cast<Pair>((reinterpret_cast<PairBits>(a) & mask) | (reinterpret_cast<PairBits>(b) & ~mask));
}
