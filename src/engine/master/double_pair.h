// Two doubles in one SSE2 register (the x86-64 baseline): the master bus runs left and right (or
// two arguments of one curve) through the same instructions. Each operator is one IEEE lane
// instruction, so every lane rounds exactly as the scalar expression would, whatever the compiler.
#pragma once

#include <emmintrin.h>

struct Pair {
  __m128d lanes;  // left (or the first argument) in the low lane

  Pair() = default;
  explicit Pair(__m128d v) : lanes(v) {}
  Pair(double low, double high) : lanes(_mm_set_pd(high, low)) {}
  double operator[](int lane) const { return _mm_cvtsd_f64(lane == 0 ? lanes : _mm_unpackhi_pd(lanes, lanes)); }
};

// A comparison's result: all bits set in the lanes where it held.
struct PairMask {
  __m128d lanes;
};

// The same value in both lanes.
inline Pair both(double v) { return Pair(_mm_set1_pd(v)); }

inline Pair operator+(Pair a, Pair b) { return Pair(_mm_add_pd(a.lanes, b.lanes)); }
inline Pair operator-(Pair a, Pair b) { return Pair(_mm_sub_pd(a.lanes, b.lanes)); }
inline Pair operator*(Pair a, Pair b) { return Pair(_mm_mul_pd(a.lanes, b.lanes)); }
inline Pair operator/(Pair a, Pair b) { return Pair(_mm_div_pd(a.lanes, b.lanes)); }
// A scalar beside a pair stands in both lanes.
inline Pair operator+(Pair a, double b) { return a + both(b); }
inline Pair operator-(Pair a, double b) { return a - both(b); }
inline Pair operator*(Pair a, double b) { return a * both(b); }
inline Pair operator+(double a, Pair b) { return both(a) + b; }
inline Pair operator-(double a, Pair b) { return both(a) - b; }
inline Pair operator*(double a, Pair b) { return both(a) * b; }
inline Pair operator/(double a, Pair b) { return both(a) / b; }
inline Pair& operator+=(Pair& a, Pair b) { return a = a + b; }
inline Pair& operator-=(Pair& a, Pair b) { return a = a - b; }

// Comparisons are false for NaN, so these double as finiteness checks.
inline PairMask operator<(Pair a, Pair b) { return {_mm_cmplt_pd(a.lanes, b.lanes)}; }
inline PairMask operator>=(Pair a, Pair b) { return {_mm_cmpge_pd(a.lanes, b.lanes)}; }
inline PairMask operator|(PairMask a, PairMask b) { return {_mm_or_pd(a.lanes, b.lanes)}; }
inline PairMask operator&(PairMask a, PairMask b) { return {_mm_and_pd(a.lanes, b.lanes)}; }
inline PairMask& operator|=(PairMask& a, PairMask b) { return a = a | b; }
inline PairMask noLanes() { return {_mm_setzero_pd()}; }

// One bit per lane: a single instruction instead of a branch per lane.
inline int laneMask(PairMask m) { return _mm_movemask_pd(m.lanes); }
inline bool bothBelow(Pair v, Pair limit) { return laneMask(v < limit) == 3; }

// Lanes of a where the mask is set, of b elsewhere.
inline Pair select(PairMask mask, Pair a, Pair b) {
  return Pair(_mm_or_pd(_mm_and_pd(mask.lanes, a.lanes), _mm_andnot_pd(mask.lanes, b.lanes)));
}

// An AND with the magnitude bits: ANDNPD with the sign bit would overwrite the constant, which
// would then be copied into a register at every use.
inline Pair absolute(Pair v) {
  return Pair(_mm_and_pd(v.lanes, _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffff))));
}

inline Pair withSignOf(Pair magnitude, Pair v) {
  return Pair(_mm_or_pd(magnitude.lanes, _mm_and_pd(v.lanes, _mm_set1_pd(-0.0))));
}

// The lanes swapped.
inline Pair swapped(Pair v) { return Pair(_mm_shuffle_pd(v.lanes, v.lanes, 1)); }
// The low lanes of a and b, and their high lanes.
inline Pair lowLanes(Pair a, Pair b) { return Pair(_mm_unpacklo_pd(a.lanes, b.lanes)); }
inline Pair highLanes(Pair a, Pair b) { return Pair(_mm_unpackhi_pd(a.lanes, b.lanes)); }

inline double laneSum(Pair v) { return v[0] + v[1]; }
