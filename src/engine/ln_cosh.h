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

// Table form for the saturators that run many times per sample: the nearest point and the offset
// from it, in point steps (-0.5..0.5).
inline double lnCosh(double u) {
  const double a = std::fabs(u);
  if (!(a < kLnCoshTableEnd)) return a - kLn2;
  const double steps = a * kLnCoshPointsPerUnit;
  const double rounded = steps + kLnCoshRounder;
  const double offset = steps - (rounded - kLnCoshRounder);
  const LnCoshPoint& point = lnCoshTable.points[std::bit_cast<std::uint64_t>(rounded) & kLnCoshIndexMask];
  return point.value + (point.slope + point.curve * offset) * offset;
}
