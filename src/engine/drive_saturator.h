// tanhSat on both channels of the drive at once, bit-identical to the scalar form lane by lane.
#pragma once

#include <bit>
#include <cstdint>

#include "engine/double_pair.h"
#include "engine/drive.h"
#include "engine/ln_cosh.h"
#include "engine/tanh_saturators.h"

inline Pair load(const DrivePair& memory) { return std::bit_cast<Pair>(memory); }

inline void store(DrivePair& memory, Pair v) { memory = std::bit_cast<DrivePair>(v); }

struct NearestPoints {
  const LnCoshPoint& left;
  const LnCoshPoint& right;
  Pair offset;  // in point steps
};

// Both arguments in 0..10. Rounds to the nearest point as the scalar lookup does, through the
// vector conversions: fewer instructions than the rounding constant, which counts more here than
// the conversions' latency.
inline NearestPoints nearestLnCoshPoints(Pair a) {
  const Pair steps = a * both(kLnCoshPointsPerUnit);
  const __m128i index = _mm_cvtpd_epi32(reinterpret_cast<__m128d>(steps));
  const Pair nearest = reinterpret_cast<Pair>(_mm_cvtepi32_pd(index));
  return {lnCoshTable.points[_mm_cvtsi128_si32(index)],
          lnCoshTable.points[_mm_cvtsi128_si32(_mm_shuffle_epi32(index, 1))], steps - nearest};
}

// ln cosh of two arguments inside the table, |u| < 10.
inline Pair lnCoshTableInside(Pair u) {
  const NearestPoints n = nearestLnCoshPoints(absolute(u));
  const Pair value{n.left.value, n.right.value};
  const Pair slope{n.left.slope, n.right.slope};
  const Pair curve{n.left.curve, n.right.curve};
  return value + (slope + curve * n.offset) * n.offset;
}

inline Pair singlePrecision(Pair v) {
  using FloatPair = float __attribute__((vector_size(8)));
  return __builtin_convertvector(__builtin_convertvector(v, FloatPair), Pair);
}

// tableTanh of two single-precision arguments, returned in double.
[[gnu::always_inline]] inline Pair tableTanhPair(Pair u) {
  const Pair a = absolute(u);
  if (!bothBelow(a, both(kLnCoshTableEnd))) {
    return Pair{tableTanh(static_cast<float>(u[0])), tableTanh(static_cast<float>(u[1]))};
  }
  const NearestPoints n = nearestLnCoshPoints(a);
  const Pair t{n.left.tanh, n.right.tanh};
  const Pair d = n.offset * both(kLnCoshSpacing);
  const Pair d2 = d * d;
  const Pair tail = d + d * d2 * (both(-1.0 / 3.0) + d2 * (both(2.0 / 15.0) + d2 * both(-17.0 / 315.0)));
  const Pair magnitude = singlePrecision((t + tail) / (both(1.0) + t * tail));
  const PairBits sign = reinterpret_cast<PairBits>(u) & INT64_MIN;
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

// tanh(k mid) / k, in single precision as the scalar form takes it.
[[gnu::always_inline]] inline Pair midpointTanh(Pair mid, const DriveSaturatorK& drive) {
  const Pair k = load(drive.lanes);
  return tableTanhPair(singlePrecision(mid * k)) / k;
}

// The quotient, or the midpoint's tanh where the step is too small for it; then the linear part
// of x added back.
[[gnu::always_inline]] inline Pair saturatedFromLnCosh(Pair x, Pair p, Pair lx, Pair lp, const DriveSaturatorK& drive) {
  const Pair mid = (x + p) * both(0.5);
  const Pair step = x - p;
  Pair y = lnCoshQuotient(step, lx, lp, drive);
  const PairBits tiny = tinySteps(step);
  if (laneMask(tiny) != 0) y = select(tiny, midpointTanh(mid, drive), y);
  return y - mid + x;
}

// ln cosh at the previous input is this sample's other table lookup when the drive k is unchanged.
// Both arguments inside the table also means both inputs are finite and every result is.
// k >= 1 in every stage of the drive, so tanhSat's lower limit on k never applies.
[[gnu::always_inline]] inline Pair tanhSatPair(Pair x, DriveSaturator& sat, const DriveSaturatorK& drive) {
  const Pair k = load(drive.lanes);
  const Pair p = load(sat.previousIn);
  const Pair kx = x * k;
  const bool kept = sat.lnCoshK == drive.k;  // then k p passed this check a sample ago
  constexpr Pair kTableEnd = both(kLnCoshTableEnd);
  if (!bothBelow(absolute(kx), kTableEnd) || (!kept && !bothBelow(absolute(p * k), kTableEnd))) {
    return tanhSatRepair(x, sat, drive.k);
  }
  const Pair lx = lnCoshTableInside(kx);
  const Pair lp = kept ? load(sat.previousLnCosh) : lnCoshTableInside(p * k);
  store(sat.previousIn, x);
  store(sat.previousLnCosh, lx);
  sat.lnCoshK = drive.k;
  return saturatedFromLnCosh(x, p, lx, lp, drive);
}
