#include "engine/ln_cosh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/tanh_saturators.h"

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
  const LnCoshTable& table = lnCoshTable();
  EXPECT_EQ(table.points[0].value, 0.0);
  EXPECT_EQ(table.points[0].slope, 0.0);
  EXPECT_EQ(table.points[0].curve, 0.5);
  EXPECT_NEAR(table.points[512].value, referenceLnCosh(10.0), 1e-12);
  EXPECT_NEAR(table.points[256].slope, std::tanh(5.0), 1e-15);
  EXPECT_NEAR(table.points[100].curve, (1.0 - std::pow(std::tanh(100 / 51.2), 2)) / 2.0, 1e-15);
  EXPECT_NEAR(lnCosh(5.0), referenceLnCosh(5.0), 1e-14);  // on a point the expansion is exact
  EXPECT_EQ(lnCosh(10.0), 10.0 - kLn2);
  EXPECT_EQ(lnCosh(-400.0), 400.0 - kLn2);
  EXPECT_EQ(lnCoshExact(-400.0), 400.0 - kLn2);
}

TEST(TanhSat, SettlesToTanhOverKForAConstantInput) {
  struct Case {
    float x, k;
  };
  for (const Case c : {Case{2.0f, 1.0f}, Case{-0.5f, 3.0f}, Case{0.05f, 1.4f}, Case{1.0f, 0.01f}}) {
    float state = 0.0f;
    float y = 0.0f;
    for (int i = 0; i < 4; ++i) y = tanhSat(c.x, state, c.k);
    const double k = std::max(c.k, 0.05f);
    EXPECT_NEAR(y, std::tanh(k * c.x) / k, 2e-6) << c.x << " k " << c.k;
    EXPECT_EQ(state, c.x);
  }
}

TEST(TanhSat, MovingInputFollowsTheAntiderivativeQuotient) {
  float state = 0.0f;
  float previous = 0.0f;
  double worst = 0.0;
  const double k = 1.6;
  for (int n = 1; n < 2000; ++n) {
    const float x = static_cast<float>(1.5 * std::sin(n * 0.05));
    const float y = tanhSat(x, state, static_cast<float>(k));
    const double mid = (x + static_cast<double>(previous)) / 2.0;
    const double quotient = (referenceLnCosh(k * x) - referenceLnCosh(k * previous)) / (k * k * (x - previous));
    worst = std::max(worst, std::fabs(y - (quotient - mid + x)));
    previous = x;
  }
  EXPECT_LT(worst, 5e-5);
}

TEST(TanhSat, SmallSignalsPassAlmostUnchanged) {
  float state = 0.0f;
  for (int n = 0; n < 500; ++n) {
    const float x = static_cast<float>(0.001 * std::sin(n * 0.3));
    EXPECT_NEAR(tanhSat(x, state, 1.0f), x, 1e-8);
  }
}

TEST(TanhSat, NonFiniteInputGivesZeroAndClearsTheState) {
  float state = 0.7f;
  EXPECT_EQ(tanhSat(std::numeric_limits<float>::quiet_NaN(), state, 1.0f), 0.0f);
  EXPECT_EQ(state, 0.0f);
  state = 0.7f;
  EXPECT_EQ(tanhSat(std::numeric_limits<float>::infinity(), state, 1.0f), 0.0f);
  EXPECT_EQ(state, 0.0f);
  // A broken state counts as 0.
  state = std::numeric_limits<float>::quiet_NaN();
  float clean = 0.0f;
  EXPECT_EQ(tanhSat(0.8f, state, 2.0f), tanhSat(0.8f, clean, 2.0f));
}

TEST(AdaaTanh, ConstantAndStepValues) {
  float state = 0.0f;
  EXPECT_NEAR(adaaTanh(1.0f, state, 1.0f), std::log(std::cosh(1.0)), 1e-7);  // 0.433781
  EXPECT_EQ(state, 1.0f);
  EXPECT_NEAR(adaaTanh(1.0f, state, 1.0f), std::tanh(1.0), 1e-7);
  state = 0.0f;
  EXPECT_NEAR(adaaTanh(2.0f, state, 0.5f), std::log(std::cosh(1.0)) / 1.0, 1e-7);
  state = 0.3f;
  EXPECT_NEAR(adaaTanh(0.3f, state, 0.0f), std::tanh(0.05 * 0.3), 1e-7);  // k floor 0.05
}

TEST(AdaaTanh, NonFiniteInputGivesZeroAndClearsTheState) {
  float state = 0.4f;
  EXPECT_EQ(adaaTanh(-std::numeric_limits<float>::infinity(), state, 1.0f), 0.0f);
  EXPECT_EQ(state, 0.0f);
}

}  // namespace
