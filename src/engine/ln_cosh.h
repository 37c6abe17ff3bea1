// ln cosh(u) from a small table: the antiderivative of tanh used by the saturators.
#pragma once

#include <cmath>

constexpr int kLnCoshPoints = 513;
constexpr double kLnCoshPointsPerUnit = 51.2;  // 513 points cover 0..10
constexpr double kLnCoshSpacing = 5.0 / 256.0;  // 1 / 51.2, exact in binary: no division per lookup
constexpr double kLnCoshTableEnd = 10.0;
constexpr double kLn2 = 0.69314718055994530942;

// Second-order expansion of ln cosh around one point; one lookup touches one cache line.
struct alignas(32) LnCoshPoint {
  double value;  // ln cosh(x)
  double slope;  // tanh(x)
  double curve;  // (1 - tanh^2(x)) / 2
};

struct LnCoshTable {
  LnCoshPoint points[kLnCoshPoints];
};

LnCoshTable makeLnCoshTable();

// Built once on first use; the static's guard makes the first use thread-safe.
inline const LnCoshTable& lnCoshTable() {
  static const LnCoshTable table = makeLnCoshTable();
  return table;
}

// Instance creation calls this so the audio thread's first block never builds the table.
inline void buildLnCoshTable() { (void)lnCoshTable(); }

// Exact ln cosh for the few callers that run it a couple of times per sample;
// |u| + ln(1 + e^-2|u|) - ln 2 never overflows where cosh itself would.
inline double lnCoshExact(double u) {
  const double a = std::fabs(u);
  return a + std::log1p(std::exp(-2.0 * a)) - kLn2;
}

// Table form for the saturators that run many times per sample.
inline double lnCosh(double u) {
  const double a = std::fabs(u);
  if (!(a < kLnCoshTableEnd)) return a - kLn2;
  const LnCoshTable& table = lnCoshTable();
  const int i = static_cast<int>(a * kLnCoshPointsPerUnit + 0.5);
  const double d = a - i * kLnCoshSpacing;
  const LnCoshPoint& point = table.points[i];
  return point.value + (point.slope + point.curve * d) * d;
}
