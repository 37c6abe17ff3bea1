/*
 * Checks that softClip follows x * (27 + x * x) / (27 + 9 * x * x), a curve that reaches 1 at x =
 * 3 and keeps rising beyond it.
 */
#include "kits/soft_clip.h"

#include <gtest/gtest.h>

namespace {

TEST(SoftClip, FollowsTheRationalCurveWithoutClamping) {
  struct Case {
    float x;
    float expected;
  };
  const Case cases[] = {
      {0.0f, 0.0f},
      {1.0f, 28.0f / 36.0f},
      {3.0f, 1.0f},
      {10.0f, 10.0f * 127.0f / 927.0f},  // about 1.37: a hard-driven sound passes full scale
      {-3.0f, -1.0f},
      {-10.0f, -10.0f * 127.0f / 927.0f},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(softClip(c.x), c.expected) << c.x;
  EXPECT_NEAR(softClip(10.0f), 1.37f, 0.001f);
}

TEST(SoftClip, IsOddAndRisesPastThree) {
  // Exact equality holds because negating x changes the sign alone, not the rounding.
  for (float x = 0.0f; x < 50.0f; x += 0.25f) EXPECT_EQ(softClip(-x), -softClip(x)) << x;
  for (float x = 0.25f; x < 50.0f; x += 0.25f) EXPECT_GT(softClip(x), softClip(x - 0.25f)) << x;
}

}  // namespace
