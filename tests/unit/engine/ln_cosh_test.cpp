#include "engine/ln_cosh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>


namespace {

double referenceLnCosh(double u) { return std::log(std::cosh(u)); }

TEST(LnCosh, TableMatchesExactValueAcrossItsRangeAndBeyond) {
  buildLnCoshTable();
  double worst = 0.0;
  for (double u = -12.0; u <= 12.0; u += 0.000731) {
    worst = std::max(worst, std::fabs(lnCosh(u) - referenceLnCosh(u)));
  }
  // The quadratic expansion around points 1/51.2 apart is good to about 1.3e-7.
  EXPECT_LT(worst, 2e-7);
}

TEST(LnCosh, TablePointsAndTailAreExact) {
  buildLnCoshTable();
  const LnCoshTable& table = lnCoshTable;
  EXPECT_EQ(table.points[0].value, 0.0);
  EXPECT_EQ(table.points[0].slope, 0.0);
  EXPECT_DOUBLE_EQ(table.points[0].curve, 0.5 / (51.2 * 51.2));
  EXPECT_NEAR(table.points[512].value, referenceLnCosh(10.0), 1e-12);
  EXPECT_NEAR(table.points[256].slope * 51.2, std::tanh(5.0), 1e-15);
  EXPECT_NEAR(table.points[100].curve * 51.2 * 51.2, (1.0 - std::pow(std::tanh(100 / 51.2), 2)) / 2.0, 1e-15);
  EXPECT_NEAR(lnCosh(5.0), referenceLnCosh(5.0), 1e-14);  // on a point the expansion is exact
  EXPECT_EQ(lnCosh(10.0), 10.0 - kLn2);
  EXPECT_EQ(lnCosh(-400.0), 400.0 - kLn2);
  EXPECT_EQ(lnCoshExact(-400.0), 400.0 - kLn2);
}

// The saturators' midpoint tanh: the float nearest the true tanh, as rounding the double-precision
// tanh gives, over arguments from 1e-35 to past the end of the table.
TEST(LnCosh, TableTanhRoundsLikeTheDoublePrecisionTanh) {
  buildLnCoshTable();
  int mismatches = 0;
  int checked = 0;
  for (float scale : {1e-30f, 1e-6f, 1e-3f, 0.05f, 0.5f, 1.0f, 3.0f, 9.9f, 12.0f}) {
    for (int i = -20000; i <= 20000; ++i) {
      const float u = scale * static_cast<float>(i) / 20000.0f;
      if (tableTanh(u) != static_cast<float>(std::tanh(static_cast<double>(u)))) ++mismatches;
      ++checked;
    }
  }
  EXPECT_EQ(mismatches, 0) << checked;
  EXPECT_EQ(tableTanh(-0.0f), -0.0f);
  EXPECT_TRUE(std::signbit(tableTanh(-0.0f)));
  EXPECT_EQ(tableTanh(40.0f), 1.0f);
  EXPECT_EQ(tableTanh(-std::numeric_limits<float>::infinity()), -1.0f);
  EXPECT_TRUE(std::isnan(tableTanh(std::numeric_limits<float>::quiet_NaN())));
}

}  // namespace
