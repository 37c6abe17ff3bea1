// ln cosh and tanh to double precision without a library call: a Taylor series of ln cosh around
// points 1/16 apart. For the safety clipper, whose antiderivative quotient needs every bit that
// |u| + ln(1 + e^-2|u|) - ln 2 gives, at a fraction of a logarithm's and an exponential's cost.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

#include "engine/double_pair.h"
#include "engine/ln_cosh.h"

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

inline double seriesSum(const LnCoshSeriesPoint& point, double offset) {
  double sum = point.term[kLnCoshSeriesOrder];
  for (int k = kLnCoshSeriesOrder - 1; k >= 0; --k) sum = sum * offset + point.term[k];
  return sum;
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
  double sum = kLnCoshSeriesOrder * n.point.term[kLnCoshSeriesOrder];
  for (int k = kLnCoshSeriesOrder - 1; k >= 1; --k) sum = sum * n.offset + k * n.point.term[k];
  return std::copysign(sum * kLnCoshSeriesPointsPerUnit, u);
}

// Two arguments at once; either one beyond the series takes the scalar path. The two sums run as
// scalar chains side by side: gathering each coefficient pair into one register would cost more.
inline Pair lnCoshSeriesPair(Pair u) {
  const Pair a = absolute(u);
  if (!bothBelow(a, kLnCoshSeriesEnd)) return Pair{lnCoshSeries(u[0]), lnCoshSeries(u[1])};
  const Pair steps = a * kLnCoshSeriesPointsPerUnit;
  const Pair rounded = steps + kLnCoshRounder;
  const Pair offset = steps - (rounded - kLnCoshRounder);
  const PairBits index = reinterpret_cast<PairBits>(rounded) & static_cast<std::int64_t>(kLnCoshSeriesIndexMask);
  return Pair{seriesSum(lnCoshSeriesTable.points[index[0]], offset[0]),
              seriesSum(lnCoshSeriesTable.points[index[1]], offset[1])};
}
