/*
 * Tests two antiderivative tanh saturators, one in double precision and one in float. Held inputs
 * must settle to the plain tanh curve, moving inputs must match the quotient of ln cosh values
 * from the C runtime, and non-finite values must not survive in the state. The table-based tests
 * share a fixture that builds the ln cosh table first.
 */
#include "engine/master/tanh_saturators.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

double referenceLnCosh(double u) { return std::log(std::cosh(u)); }

class TanhSat : public ::testing::Test {
 protected:
  void SetUp() override { buildLnCoshTable(); }
};

// The first call averages over the jump from 0; from the second on the state equals x, so the
// output is tanh(k x) / k. The last case asks for k = 0.01 and must behave as the floor of 0.05.
TEST_F(TanhSat, SettlesToTanhOverKForAConstantInput) {
  struct Case {
    double x, k;
  };
  for (const Case c : {Case{2.0, 1.0}, Case{-0.5, 3.0}, Case{0.05, 1.4}, Case{1.0, 0.01}}) {
    double state = 0.0;
    double y = 0.0;
    for (int i = 0; i < 4; ++i) y = tanhSat(c.x, state, c.k);
    const double k = std::max(c.k, 0.05);
    EXPECT_NEAR(y, std::tanh(k * c.x) / k, 1e-15) << c.x << " k " << c.k;
    EXPECT_EQ(state, c.x);
  }
}

// The midpoint form's tanh, taken from the point the quotient form looks up for k x: the library's
// to double rounding wherever the midpoint lies within a small step of k x, with its sign (-0
// included), and the library's itself beyond the table.
TEST_F(TanhSat, MidpointTanhMatchesTheLibraryFromThePointOfKX) {
  double worst = 0.0;
  for (const double k : {1.0, 1.7}) {
    for (double x = -6.5; x <= 6.5; x += 0.000173) {
      for (const double step : {-0.99e-4, 0.0, 0.99e-4}) {
        const double mid = x + step / 2.0;
        worst = std::max(worst, std::fabs(midpointTanhOverK(k * x, k * mid, k) - std::tanh(k * mid) / k));
      }
    }
  }
  EXPECT_LT(worst, 5e-16);
  EXPECT_EQ(midpointTanhOverK(-0.0, -0.0, 1.0), 0.0);
  // -0 compares equal to 0, so the sign needs a check of its own.
  EXPECT_TRUE(std::signbit(midpointTanhOverK(-0.0, -0.0, 1.0)));
  EXPECT_EQ(midpointTanhOverK(12.0, 12.00004, 1.2), std::tanh(12.00004) / 1.2);
}

// `previous` mirrors the state by hand. Counting from n = 1 makes the first step non-zero, so the
// quotient never divides by 0 there. The tolerance allows for the table's error, magnified by the
// division by a small step.
TEST_F(TanhSat, MovingInputFollowsTheAntiderivativeQuotient) {
  double state = 0.0;
  double previous = 0.0;
  double worst = 0.0;
  const double k = 1.6;
  for (int n = 1; n < 2000; ++n) {
    const double x = 1.5 * std::sin(n * 0.05);
    const double y = tanhSat(x, state, k);
    const double mid = (x + previous) / 2.0;
    const double quotient = (referenceLnCosh(k * x) - referenceLnCosh(k * previous)) / (k * k * (x - previous));
    worst = std::max(worst, std::fabs(y - (quotient - mid + x)));
    previous = x;
  }
  EXPECT_LT(worst, 5e-5);
}

// The curve bends by about x^3 / 3, or 3.3e-10 at the peak of 0.001, inside the tolerance.
TEST_F(TanhSat, SmallSignalsPassAlmostUnchanged) {
  double state = 0.0;
  for (int n = 0; n < 500; ++n) {
    const double x = 0.001 * std::sin(n * 0.3);
    EXPECT_NEAR(tanhSat(x, state, 1.0), x, 1e-9);
  }
}

TEST_F(TanhSat, NonFiniteInputGivesZeroAndClearsTheState) {
  double state = 0.7;
  EXPECT_EQ(tanhSat(std::numeric_limits<double>::quiet_NaN(), state, 1.0), 0.0);
  EXPECT_EQ(state, 0.0);
  state = 0.7;
  EXPECT_EQ(tanhSat(std::numeric_limits<double>::infinity(), state, 1.0), 0.0);
  EXPECT_EQ(state, 0.0);
  // A broken state counts as 0.
  state = std::numeric_limits<double>::quiet_NaN();
  double clean = 0.0;
  EXPECT_EQ(tanhSat(0.8, state, 2.0), tanhSat(0.8, clean, 2.0));
}

// This form returns the bare average, without tanhSat's x - mid correction: a step from 0 to 1
// gives 0.4338, not 0.9338. Nor does it divide the curve by k, so a step to 2 at k = 0.5 gives ln
// cosh(1) / (0.5 * 2), the same value.
TEST(AdaaTanh, ConstantAndStepValues) {
  float state = 0.0f;
  EXPECT_NEAR(adaaTanh(1.0f, state, 1.0f), referenceLnCosh(1.0), 1e-7);  // 0.433781
  EXPECT_EQ(state, 1.0f);
  EXPECT_NEAR(adaaTanh(1.0f, state, 1.0f), std::tanh(1.0), 1e-7);
  state = 0.0f;
  EXPECT_NEAR(adaaTanh(2.0f, state, 0.5f), referenceLnCosh(1.0), 1e-7);
  state = 0.3f;
  EXPECT_NEAR(adaaTanh(0.3f, state, 0.0f), std::tanh(0.05 * 0.3), 1e-7);  // k floor 0.05
}

TEST(AdaaTanh, NonFiniteInputGivesZeroAndClearsTheState) {
  float state = 0.4f;
  EXPECT_EQ(adaaTanh(-std::numeric_limits<float>::infinity(), state, 1.0f), 0.0f);
  EXPECT_EQ(state, 0.0f);
}

}  // namespace
