/*
 * Compares two tanh saturators with formulas worked out in double precision. Both work on the
 * change from the previous input to the present one, which the caller keeps in a state variable,
 * so the order of the calls matters. The tanhSat tests build the ln cosh table first.
 */
#include "engine/tanh_saturators.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

double referenceLnCosh(double u) { return std::log(std::cosh(u)); }

class TanhSat : public ::testing::Test {
 protected:
  void SetUp() override { buildLnCoshTable(); }
};

TEST_F(TanhSat, SettlesToTanhOverKForAConstantInput) {
  struct Case {
    float x, k;
  };
  for (const Case c : {Case{2.0f, 1.0f}, Case{-0.5f, 3.0f}, Case{0.05f, 1.4f}, Case{1.0f, 0.01f}}) {
    float state = 0.0f;
    float y = 0.0f;
    // The first call still sees the jump from 0. From the second on, input and state are equal and
    // the difference quotient would be 0/0, so the value has to come from tanh directly.
    for (int i = 0; i < 4; ++i) y = tanhSat(c.x, state, c.k);
    // k has a floor of 0.05: the last case asks for 0.01 and settles at tanh(0.05) / 0.05, about
    // 0.99917.
    const double k = std::max(c.k, 0.05f);
    EXPECT_NEAR(y, std::tanh(k * c.x) / k, 2e-6) << c.x << " k " << c.k;
    EXPECT_EQ(state, c.x);
  }
}

TEST_F(TanhSat, MovingInputFollowsTheAntiderivativeQuotient) {
  float state = 0.0f;
  float previous = 0.0f;
  double worst = 0.0;
  const double k = 1.6;
  // Starts at 1 because at 0 the input would equal the previous one and the quotient below would
  // divide by zero.
  for (int n = 1; n < 2000; ++n) {
    const float x = static_cast<float>(1.5 * std::sin(n * 0.05));
    const float y = tanhSat(x, state, static_cast<float>(k));
    const double mid = (x + static_cast<double>(previous)) / 2.0;
    const double quotient = (referenceLnCosh(k * x) - referenceLnCosh(k * previous)) / (k * k * (x - previous));
    // The quotient is the mean of tanh(kx)/k between the two inputs. Exchanging the midpoint for x
    // removes the half-sample lag of that mean, so small signals come out as x.
    worst = std::max(worst, std::fabs(y - (quotient - mid + x)));
    previous = x;
  }
  EXPECT_LT(worst, 5e-5);
}

TEST_F(TanhSat, SmallSignalsPassAlmostUnchanged) {
  float state = 0.0f;
  for (int n = 0; n < 500; ++n) {
    const float x = static_cast<float>(0.001 * std::sin(n * 0.3));
    EXPECT_NEAR(tanhSat(x, state, 1.0f), x, 1e-8);
  }
}

TEST_F(TanhSat, NonFiniteInputGivesZeroAndClearsTheState) {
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
  EXPECT_NEAR(adaaTanh(1.0f, state, 1.0f), referenceLnCosh(1.0), 1e-7);  // 0.433781
  EXPECT_EQ(state, 1.0f);
  EXPECT_NEAR(adaaTanh(1.0f, state, 1.0f), std::tanh(1.0), 1e-7);
  state = 0.0f;
  // The quotient is ln cosh(1) / (0.5 * 2), so the output follows tanh(kx) and is not divided by k
  // as in tanhSat.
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
