/*
 * Measures lnCoshSeries and tanhSeries against long double references, first by absolute error
 * over the whole range and then by relative error close to zero. It also checks that the two-lane
 * form agrees exactly with the scalar one, and that large arguments go to the closed formula.
 */
#include "engine/master/ln_cosh_series.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

long double referenceLnCosh(long double u) {
  const long double a = std::fabs(u);
  if (a < 0.01L) {  // the closed form cancels here even in extended precision
    const long double a2 = a * a;
    return a2 * (0.5L + a2 * (-1.0L / 12.0L + a2 * (1.0L / 45.0L + a2 * (-17.0L / 2520.0L))));
  }
  // Uses ln cosh a = a + ln(1 + exp(-2a)) - ln 2, which avoids cosh itself and so cannot overflow
  // for large a.
  return a + std::log1p(std::exp(-2.0L * a)) - 0.693147180559945309417232121458L;
}

// Error in units of the double spacing at the value, or at 1 for values below 1: the clipper works
// on differences of these values, so their absolute error is what counts.
double unitsOfLastPlace(double value, long double exact) {
  const double scale = std::max(1.0, std::fabs(static_cast<double>(exact)));
  return static_cast<double>(std::fabs(value - exact)) / (scale * std::numeric_limits<double>::epsilon());
}

TEST(LnCoshSeries, MatchesExtendedPrecisionToAboutOneUnitInTheLastPlace) {
  double worstLnCosh = 0.0, worstTanh = 0.0;
  // The range runs past 10 on both sides to cover the change of formula too.
  for (double u = -10.5; u <= 10.5; u += 0.0001373) {
    worstLnCosh = std::max(worstLnCosh, unitsOfLastPlace(lnCoshSeries(u), referenceLnCosh(u)));
    worstTanh = std::max(worstTanh, unitsOfLastPlace(tanhSeries(u), std::tanh(static_cast<long double>(u))));
  }
  EXPECT_LT(worstLnCosh, 1.0);
  EXPECT_LT(worstTanh, 4.0);
}

TEST(LnCoshSeries, SmallArgumentsKeepTheirRelativePrecision) {
  // At 1e-9 ln cosh is about 5e-19, so the absolute measure above would accept even a result of 0.
  for (const double u : {1e-9, -3e-6, 2e-4}) {
    const long double exact = referenceLnCosh(u);
    EXPECT_NEAR(static_cast<double>((lnCoshSeries(u) - exact) / exact), 0.0, 1e-15) << u;
    EXPECT_NEAR(tanhSeries(u) / std::tanh(u), 1.0, 4e-16) << u;
  }
  EXPECT_EQ(lnCoshSeries(0.0), 0.0);
  EXPECT_EQ(tanhSeries(0.0), 0.0);
  EXPECT_EQ(tanhSeries(-0.5), -tanhSeries(0.5));
}

TEST(LnCoshSeries, PairMatchesTheScalarFormBitForBit) {
  for (double u = -12.0; u <= 12.0; u += 0.01237) {
    // The second lane gets a different argument. At u = -12 it is 6.37, so one lane is beyond the
    // series while the other is still within it.
    const Pair both = lnCoshSeriesPair(Pair{u, 0.37 - u * 0.5});
    EXPECT_EQ(both[0], lnCoshSeries(u)) << u;
    EXPECT_EQ(both[1], lnCoshSeries(0.37 - u * 0.5)) << u;
  }
}

TEST(LnCoshSeries, BeyondTheSeriesTheExactFormulaTakesOver) {
  // 10 itself already belongs to the exact formula.
  EXPECT_EQ(lnCoshSeries(10.0), lnCoshExact(10.0));
  EXPECT_EQ(lnCoshSeries(-400.0), 400.0 - kLn2);
  EXPECT_EQ(tanhSeries(-30.0), -1.0);
}

}  // namespace
