// tanhSat on both channels of the drive at once, bit-identical to the scalar form lane by lane.
#pragma once

#include <bit>
#include <cstdint>

#include "engine/master/double_pair.h"
#include "engine/master/drive.h"
#include "engine/master/ln_cosh.h"
#include "engine/master/tanh_saturators.h"

inline Pair load(const DrivePair& memory) { return std::bit_cast<Pair>(memory); }

inline void store(DrivePair& memory, Pair v) { memory = std::bit_cast<DrivePair>(v); }

// Where two arguments in 0..10 fall in the table: the nearest points, rounded as the scalar lookup
// rounds, through the vector conversions (fewer instructions than the rounding constant, which
// counts more here than the conversions' latency), and the offsets from them in point steps.
struct PointPlaces {
  __m128i index;  // in the two low 32-bit lanes
  Pair offset;
};

inline PointPlaces lnCoshPlaces(Pair a) {
  const Pair steps = a * both(kLnCoshPointsPerUnit);
  const __m128i index = _mm_cvtpd_epi32(reinterpret_cast<__m128d>(steps));
  return {index, steps - reinterpret_cast<Pair>(_mm_cvtepi32_pd(index))};
}

// Lanes of u inside the table; comparisons are false for NaN, so non-finite lanes are outside.
inline PairBits insideLnCoshTable(Pair u) { return absolute(u) < both(kLnCoshTableEnd); }
inline bool bothInsideLnCoshTable(Pair u) { return laneMask(insideLnCoshTable(u)) == 3; }

inline int leftIndex(__m128i index) { return _mm_cvtsi128_si32(index); }
inline int rightIndex(__m128i index) { return _mm_cvtsi128_si32(_mm_shuffle_epi32(index, 1)); }

// Two table points' second-order expansions, lane by lane.
struct PointExpansions {
  Pair value;
  Pair slope;
  Pair curve;
};

inline PointExpansions pointExpansions(const LnCoshPoint& left, const LnCoshPoint& right) {
  return {Pair{left.value, right.value}, Pair{left.slope, right.slope}, Pair{left.curve, right.curve}};
}

inline Pair lnCoshNear(const PointExpansions& points, Pair offset) {
  return points.value + (points.slope + points.curve * offset) * offset;
}

inline Pair lnCoshFromPoints(const LnCoshPoint& left, const LnCoshPoint& right, Pair offset) {
  return lnCoshNear(pointExpansions(left, right), offset);
}

// The table points nearest two arguments inside the table, |u| < 10, and where the arguments lie.
struct NearestPoints {
  const LnCoshPoint& left;
  const LnCoshPoint& right;
  PointPlaces at;
};

inline NearestPoints nearestPoints(Pair u) {
  const PointPlaces at = lnCoshPlaces(absolute(u));
  return {lnCoshTable.points[leftIndex(at.index)], lnCoshTable.points[rightIndex(at.index)], at};
}

inline Pair lnCoshTableInside(Pair u) {
  const NearestPoints near = nearestPoints(u);
  return lnCoshFromPoints(near.left, near.right, near.at.offset);
}

// What the midpoint form takes from the points nearest k x: tanh there, and their indices.
struct PointTanhs {
  Pair tanh;
  Pair place;
};

inline PointTanhs pointTanhs(const LnCoshPoint& left, const LnCoshPoint& right, __m128i index) {
  return {Pair{left.tanh, right.tanh}, reinterpret_cast<Pair>(_mm_cvtepi32_pd(index))};
}

inline Pair withSignOf(Pair magnitude, Pair v) {
  const PairBits sign = reinterpret_cast<PairBits>(v) & INT64_MIN;
  return reinterpret_cast<Pair>(reinterpret_cast<PairBits>(magnitude) | sign);
}

// Loud or non-finite values are rare and left to the scalar form, which takes the table's tail and
// repairs what needs repair; nothing is kept for the next sample.
[[gnu::noinline]] inline Pair tanhSatRepair(Pair x, DriveSaturator& sat, double k) {
  const double left = tanhSat(x[0], sat.previousIn.left, k);
  const double right = tanhSat(x[1], sat.previousIn.right, k);
  sat.lnCoshK = -1.0;
  return Pair{left, right};
}

// The antiderivative quotient from ln cosh at k x and at k p. Lanes with a tiny step divide by
// (nearly) zero here; the midpoint form replaces them.
[[gnu::always_inline]] inline Pair lnCoshQuotient(Pair step, Pair lx, Pair lp, const DriveSaturatorK& drive) {
  return (lx - lp) * (both(1.0) / (step * load(drive.squared)));
}

inline PairBits tinySteps(Pair step) { return absolute(step) < both(kAdaaMinStep); }

// tanh(k mid) / k as the scalar form takes it, from the points nearest k x.
[[gnu::always_inline]] inline Pair midpointTanhOverK(const PointTanhs& near, Pair mid, const DriveSaturatorK& drive) {
  const Pair k = load(drive.lanes);
  const Pair u = mid * k;
  return withSignOf(tanhMagnitudeOverK(near.tanh, near.place, absolute(u), k), u);
}

// The two forms of tanhSat with the linear part of x added back; p: the previous input.
[[gnu::always_inline]] inline Pair quotientForm(Pair x, Pair p, Pair lx, Pair lp, const DriveSaturatorK& drive) {
  return lnCoshQuotient(x - p, lx, lp, drive) - (x + p) * both(0.5) + x;
}

[[gnu::always_inline]] inline Pair midpointForm(const PointTanhs& near, Pair x, Pair p, const DriveSaturatorK& drive) {
  const Pair mid = (x + p) * both(0.5);
  return midpointTanhOverK(near, mid, drive) - mid + x;
}

// The quotient form, or the midpoint form where the step is too small for the quotient.
[[gnu::always_inline]] inline Pair saturatedFromLnCosh(Pair x, Pair p, Pair lx, Pair lp, const PointTanhs& near,
                                                       const DriveSaturatorK& drive) {
  const Pair y = quotientForm(x, p, lx, lp, drive);
  const PairBits tiny = tinySteps(x - p);
  return laneMask(tiny) != 0 ? select(tiny, midpointForm(near, x, p, drive), y) : y;
}

// What the next sample reuses: the last input, and ln cosh at it with the k it was taken with.
inline void keepForNext(DriveSaturator& sat, Pair lastIn, Pair lastLnCosh, double k) {
  store(sat.previousIn, lastIn);
  store(sat.previousLnCosh, lastLnCosh);
  sat.lnCoshK = k;
}

// ln cosh at the previous input is this sample's other table lookup when the drive k is unchanged.
// Both arguments inside the table also means both inputs are finite and every result is.
// k >= 1 in every stage of the drive, so tanhSat's lower limit on k never applies.
[[gnu::always_inline]] inline Pair tanhSatPair(Pair x, DriveSaturator& sat, const DriveSaturatorK& drive) {
  const Pair k = load(drive.lanes);
  const Pair p = load(sat.previousIn);
  const Pair kx = x * k;
  const bool kept = sat.lnCoshK == drive.k;  // then k p passed this check a sample ago
  if (!bothInsideLnCoshTable(kx) || (!kept && !bothInsideLnCoshTable(p * k))) {
    return tanhSatRepair(x, sat, drive.k);
  }
  const NearestPoints near = nearestPoints(kx);
  const Pair lx = lnCoshFromPoints(near.left, near.right, near.at.offset);
  const Pair lp = kept ? load(sat.previousLnCosh) : lnCoshTableInside(p * k);
  keepForNext(sat, x, lx, drive.k);
  return saturatedFromLnCosh(x, p, lx, lp, pointTanhs(near.left, near.right, near.at.index), drive);
}
