/*
 * Compares the table-based lnCosh with the C library over and beyond the table's range, then
 * checks single table points and the tail. The table is global and is built at the start of each
 * test.
 */
#include "engine/master/ln_cosh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>


namespace {

// cosh overflows a double near 710, so this form suits only the moderate arguments used here.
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
  // Point i stands at i / 51.2, so 512 is u = 10 and 256 is u = 5. Slope and curve are stored per
  // table step, hence the factors of 51.2.
  EXPECT_NEAR(table.points[512].value, referenceLnCosh(10.0), 1e-12);
  EXPECT_NEAR(table.points[256].slope * 51.2, std::tanh(5.0), 1e-15);
  EXPECT_NEAR(table.points[100].curve * 51.2 * 51.2, (1.0 - std::pow(std::tanh(100 / 51.2), 2)) / 2.0, 1e-15);
  EXPECT_NEAR(lnCosh(5.0), referenceLnCosh(5.0), 1e-14);  // on a point the expansion is exact
  EXPECT_EQ(lnCosh(10.0), 10.0 - kLn2);
  EXPECT_EQ(lnCosh(-400.0), 400.0 - kLn2);
  EXPECT_EQ(lnCoshExact(-400.0), 400.0 - kLn2);
}

}  // namespace
