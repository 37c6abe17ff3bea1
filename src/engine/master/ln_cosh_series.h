// ln cosh and tanh to double precision without a library call: a Taylor series of ln cosh around
// points 1/16 apart. For the safety clipper, whose antiderivative quotient needs every bit that
// |u| + ln(1 + e^-2|u|) - ln 2 gives, at a fraction of a logarithm's and an exponential's cost.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

#include "engine/master/double_pair.h"
#include "engine/master/ln_cosh.h"

constexpr int kLnCoshSeriesPoints = 161;
constexpr double kLnCoshSeriesPointsPerUnit = 16.0;  // a power of two: the offset from a point is exact
constexpr double kLnCoshSeriesEnd = 10.0;            // beyond, lnCoshExact
constexpr int kLnCoshSeriesOrder = 9;                // the next term stays below 1e-18
constexpr std::uint64_t kLnCoshSeriesIndexMask = 0xff;

// Coefficients in steps of the point spacing: ln cosh(x + s/16) = sum of term[k] s^k, |s| <= 1/2.
struct LnCoshSeriesPoint {
  double term[kLnCoshSeriesOrder + 1];
};

struct LnCoshSeriesTable {
  LnCoshSeriesPoint points[kLnCoshSeriesPoints];
};

// Built before any audio runs, when the module is loaded.
extern const LnCoshSeriesTable lnCoshSeriesTable;

struct LnCoshSeriesNearest {
  const LnCoshSeriesPoint& point;
  double offset;  // in point steps, -0.5..0.5
};

// a in 0..10.
inline LnCoshSeriesNearest nearestSeriesPoint(double a) {
  const double steps = a * kLnCoshSeriesPointsPerUnit;
  const double rounded = steps + kLnCoshRounder;
  return {lnCoshSeriesTable.points[std::bit_cast<std::uint64_t>(rounded) & kLnCoshSeriesIndexMask],
          steps - (rounded - kLnCoshRounder)};
}

// Estrin's scheme: a few dependent steps instead of Horner's nine, for the clipper's latency. The
// value at the point is added last, so the sum rounds once at its own scale.
inline double seriesSum(const LnCoshSeriesPoint& point, double s) {
  static_assert(kLnCoshSeriesOrder == 9);
  const double* t = point.term;
  const double s2 = s * s;
  const double s4 = s2 * s2;
  const double near = s * t[1] + s2 * (t[2] + s * t[3]);
  const double far = (t[4] + s * t[5]) + s2 * (t[6] + s * t[7]);
  return t[0] + (near + s4 * (far + s4 * (t[8] + s * t[9])));
}

inline double seriesSlope(const LnCoshSeriesPoint& point, double s) {
  const double* t = point.term;
  return t[1] + s * (2.0 * t[2] + s * (3.0 * t[3] + s * (4.0 * t[4] + s * (5.0 * t[5] + s * (6.0 * t[6] + s * (7.0 * t[7] + s * (8.0 * t[8] + s * (9.0 * t[9]))))))));
}

inline double lnCoshSeries(double u) {
  const double a = std::fabs(u);
  if (!(a < kLnCoshSeriesEnd)) return lnCoshExact(u);
  const LnCoshSeriesNearest n = nearestSeriesPoint(a);
  return seriesSum(n.point, n.offset);
}

// The derivative of the same series.
inline double tanhSeries(double u) {
  const double a = std::fabs(u);
  if (!(a < kLnCoshSeriesEnd)) return std::tanh(u);
  const LnCoshSeriesNearest n = nearestSeriesPoint(a);
  return std::copysign(seriesSlope(n.point, n.offset) * kLnCoshSeriesPointsPerUnit, u);
}

// Two arguments at once; either one beyond the series takes the scalar path. The two sums run as
// scalar chains side by side: gathering each coefficient pair into one register would cost more.
inline Pair lnCoshSeriesPair(Pair u) {
  const Pair a = absolute(u);
  if (!bothBelow(a, both(kLnCoshSeriesEnd))) return Pair{lnCoshSeries(u[0]), lnCoshSeries(u[1])};
  const Pair steps = a * both(kLnCoshSeriesPointsPerUnit);
  const Pair rounded = steps + both(kLnCoshRounder);
  const Pair offset = steps - (rounded - both(kLnCoshRounder));
  const __m128i bits = _mm_castpd_si128(rounded.lanes);
  const std::uint64_t low = static_cast<std::uint64_t>(_mm_cvtsi128_si64(bits)) & kLnCoshSeriesIndexMask;
  const std::uint64_t high =
      static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(bits, bits))) & kLnCoshSeriesIndexMask;
  return Pair{seriesSum(lnCoshSeriesTable.points[low], offset[0]),
              seriesSum(lnCoshSeriesTable.points[high], offset[1])};
}
