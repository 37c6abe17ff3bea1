// ln cosh(u) from a small table: the antiderivative of tanh used by the saturators.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

constexpr int kLnCoshPoints = 513;
constexpr double kLnCoshPointsPerUnit = 51.2;  // 513 points cover 0..10
constexpr double kLnCoshSpacing = 5.0 / 256.0;  // 1 / 51.2, exact in binary: no division per lookup
constexpr double kLnCoshTableEnd = 10.0;
constexpr double kLn2 = 0.69314718055994530942;
// Adding 1.5 * 2^52 rounds to the nearest integer and leaves it in the low mantissa bits, which
// keeps the slow float-to-int conversion off the critical path of a lookup.
constexpr double kLnCoshRounder = 6755399441055744.0;
constexpr std::uint64_t kLnCoshIndexMask = 0x3ff;

// Second-order expansion of ln cosh around one point, in steps of the point spacing so a lookup
// needs no conversion back from the index; one lookup touches one cache line.
struct alignas(32) LnCoshPoint {
  double value;  // ln cosh(x)
  double slope;  // tanh(x) * spacing
  double curve;  // (1 - tanh^2(x)) / 2 * spacing^2
  double tanh;   // tanh(x), for tanh between the points
};

struct LnCoshTable {
  LnCoshPoint points[kLnCoshPoints];
};

// Read-only once built. The saturators read it without a guard check in their inner loop, so it
// must be built before: instance creation builds it, and so does the drive's first coefficient step.
extern LnCoshTable lnCoshTable;

// Builds the table once; thread-safe, cheap after the first call.
void buildLnCoshTable();

// Exact ln cosh for the few callers that run it a couple of times per sample;
// |u| + ln(1 + e^-2|u|) - ln 2 never overflows where cosh itself would.
inline double lnCoshExact(double u) {
  const double a = std::fabs(u);
  return a + std::log1p(std::exp(-2.0 * a)) - kLn2;
}

// The table point nearest a in 0..10, its index and the offset from it, in point steps (-0.5..0.5).
struct LnCoshNearest {
  const LnCoshPoint& point;
  double place;  // the point's index
  double offset;
};

inline LnCoshNearest nearestLnCoshPoint(double a) {
  const double steps = a * kLnCoshPointsPerUnit;
  const double rounded = steps + kLnCoshRounder;
  const double place = rounded - kLnCoshRounder;
  return {lnCoshTable.points[std::bit_cast<std::uint64_t>(rounded) & kLnCoshIndexMask], place, steps - place};
}

// Table form for the saturators that run many times per sample.
inline double lnCosh(double u) {
  const double a = std::fabs(u);
  if (!(a < kLnCoshTableEnd)) return a - kLn2;
  const LnCoshNearest n = nearestLnCoshPoint(a);
  return n.point.value + (n.point.slope + n.point.curve * n.offset) * n.offset;
}

// tanh of a small distance d from a point, |d| up to a little over 1/102.4: the series is exact to
// double precision there. D: double, or a vector of them.
template <typename D>
inline D tanhNearPoint(D d) {
  const D d2 = d * d;
  return d + d * d2 * (-1.0 / 3.0 + d2 * (2.0 / 15.0 + d2 * (-17.0 / 315.0)));
}

// tanh(|u|) / k from a point near |u| (tanh there, and its index): tanh(x + d) is
// (tanh x + tanh d) / (1 + tanh x tanh d), so one division gives the quotient by k as well.
template <typename D>
inline D tanhMagnitudeOverK(D pointTanh, D place, D magnitude, D k) {
  const D tail = tanhNearPoint((magnitude * kLnCoshPointsPerUnit - place) * kLnCoshSpacing);
  return (pointTanh + tail) / (k * (1.0 + pointTanh * tail));
}
