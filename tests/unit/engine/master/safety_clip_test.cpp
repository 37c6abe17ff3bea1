#include "engine/master/safety_clip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

float settle(float x) {
  float state = 0.0f;
  float y = 0.0f;
  for (int i = 0; i < 8; ++i) y = safetyClip(x, state);
  return y;
}

TEST(SafetyClip, ConstantInputSettlesToTheSoftCeiling) {
  struct Case {
    float input, expected;
  };
  for (const Case c : {Case{2.0f, 0.9516f}, Case{5.0f, 0.9849f}, Case{0.1f, 0.0997f}, Case{-2.0f, -0.9516f}}) {
    const float y = settle(c.input);
    EXPECT_NEAR(y, c.expected, 5e-5) << c.input;
    EXPECT_NEAR(y, 0.985 * std::tanh(c.input / 0.985), 1e-6) << c.input;
  }
}

TEST(SafetyClip, NeverExceedsTheCeiling) {
  float state = 0.0f;
  float loudest = 0.0f;
  for (int n = 0; n < 20000; ++n) {
    const float x = static_cast<float>((n % 7 + 1) * 3.0 * std::sin(n * 0.37));
    loudest = std::max(loudest, std::fabs(safetyClip(x, state)));
  }
  for (const float x : {1e30f, -1e30f, 3e38f, -3e38f, 40.0f}) loudest = std::max(loudest, std::fabs(settle(x)));
  EXPECT_LE(loudest, 0.985);
  EXPECT_GT(loudest, 0.984);
}

TEST(SafetyClip, QuietSignalsPassNearlyUnchanged) {
  float state = 0.0f;
  for (int n = 0; n < 1000; ++n) {
    const float x = static_cast<float>(0.01 * std::sin(n * 0.11));
    EXPECT_NEAR(safetyClip(x, state), x, 1e-6);
  }
}

TEST(SafetyClip, NonFiniteInputOrStateIsSilencedAndCleared) {
  float state = 0.5f;
  EXPECT_EQ(safetyClip(std::numeric_limits<float>::quiet_NaN(), state), 0.0f);
  EXPECT_EQ(state, 0.0f);
  state = std::numeric_limits<float>::infinity();
  float clean = 0.0f;
  EXPECT_EQ(safetyClip(0.3f, state), safetyClip(0.3f, clean));
  EXPECT_EQ(state, 0.3f);
}

}  // namespace
