/*
 * Checks the glue stage through its output samples and the low and dc memories of each channel.
 * Several tests run two states side by side from the same history and demand exact equality, which
 * shows that two inputs, amounts or ways of calling are treated alike. The others compare against
 * worked numbers or limits. setGlueRate and resetGlue are independent steps: the reset clears the
 * signal memory and leaves the rate coefficient in place.
 */
#include "engine/master/glue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// A glue stage with some history in it, so that input handling shows in the memory.
GlueState warmedGlue() {
  GlueState glue;
  resetGlue(glue);
  for (int n = 0; n < 300; ++n) {
    float l = static_cast<float>(0.6 * std::sin(n * 0.05));
    float r = -l;
    glueProcess(glue, l, r, kGlueAmount);
  }
  return glue;
}

TEST(Glue, OutOfRangeOrNonFiniteInputIsTreatedAsZero) {
  // 32.5 probes just past the accepted range; the loudness test below goes up to 31.
  for (const float bad : {40.0f, -40.0f, 32.5f, std::numeric_limits<float>::quiet_NaN(),
                          std::numeric_limits<float>::infinity()}) {
    GlueState faulty = warmedGlue();
    // The twin has the same history and gets real zeros. If a bad sample skipped the memory update
    // instead of counting as zero, the two would drift apart.
    GlueState silent = warmedGlue();
    for (int n = 0; n < 4; ++n) {
      float l = bad, r = bad;
      float zl = 0.0f, zr = 0.0f;
      glueProcess(faulty, l, r, kGlueAmount);
      glueProcess(silent, zl, zr, kGlueAmount);
      EXPECT_EQ(l, zl) << bad;
      EXPECT_EQ(r, zr) << bad;
    }
    EXPECT_EQ(faulty.left.low, silent.left.low);
    EXPECT_EQ(faulty.right.dc, silent.right.dc);
  }
}

TEST(Glue, QuietSignalGetsTheFixedAmountsSmallLift) {
  GlueState glue;
  float l = 0.001f, r = -0.001f;
  glueProcess(glue, l, r, kGlueAmount);
  // e = 0.01344 of soft saturation, f = 0.0252 of low lift on the first sample.
  EXPECT_NEAR(l / 0.001f, 1.013631, 2e-5);
  // The saturation is odd, so a negated input gives exactly the negated output.
  EXPECT_EQ(r, -l);
  GlueState gentle;
  float g = 0.001f, unused = 0.0f;
  // An amount of 0 is not a bypass: the stage still lifts a quiet signal by about 0.65%.
  glueProcess(gentle, g, unused, 0.0f);
  EXPECT_NEAR(g / 0.001f, 1.006490, 2e-5);
}

TEST(Glue, AmountIsLimitedToZeroToOne) {
  GlueState a, b;
  float al = 0.7f, ar = 0.2f, bl = 0.7f, br = 0.2f;
  glueProcess(a, al, ar, 7.0f);
  glueProcess(b, bl, br, 1.0f);
  EXPECT_EQ(al, bl);
  EXPECT_EQ(ar, br);
}

TEST(Glue, LoudInputStaysWithinItsOutputLimit) {
  GlueState glue;
  float loudest = 0.0f;
  for (int n = 0; n < 5000; ++n) {
    float l = static_cast<float>(31.0 * std::sin(n * 0.01));
    float r = 30.0f;
    glueProcess(glue, l, r, 1.0f);
    loudest = std::max({loudest, std::fabs(l), std::fabs(r)});
  }
  EXPECT_LE(loudest, 1.2f);
  // The lower limit proves the stage was really driven to its ceiling; silence would satisfy the
  // upper one alone.
  EXPECT_GT(loudest, 1.0f);
}

TEST(Glue, DcBlockerDecaysWithAboutFiveHertzAtTheSetRate) {
  struct Case {
    float hostRate, workingRate;
  };
  // A host rate of 500 is too low to use and counts as 44100.
  for (const Case c : {Case{48000.0f, 48000.0f}, Case{96000.0f, 96000.0f}, Case{500.0f, 44100.0f}}) {
    GlueState glue;
    setGlueRate(glue, c.hostRate);
    resetGlue(glue);
    float first = 0.0f, last = 0.0f;
    // One time constant is fs / 31.415926 samples.
    const int samples = static_cast<int>(std::lround(c.workingRate / 31.415926f));
    // Runs one step past the count, so that last lies exactly one time constant after first and
    // their ratio should be 1/e, about 0.368.
    for (int n = 0; n <= samples; ++n) {
      float l = 0.5f, r = 0.5f;
      glueProcess(glue, l, r, kGlueAmount);
      if (n == 0) first = l;
      last = l;
    }
    EXPECT_NEAR(last / first, std::exp(-1.0), 0.02) << c.hostRate;
  }
}

TEST(Glue, ResetClearsMemoryButKeepsTheRate) {
  GlueState glue = warmedGlue();
  // The rate is set before the reset, so a reset that restored the default coefficient would fail
  // the last check.
  setGlueRate(glue, 96000.0f);
  resetGlue(glue);
  EXPECT_EQ(glue.left.low, 0.0f);
  EXPECT_EQ(glue.left.dc, 0.0f);
  EXPECT_EQ(glue.right.low, 0.0f);
  EXPECT_EQ(glue.right.dc, 0.0f);
  EXPECT_FLOAT_EQ(glue.dcCoef, 1.0f - 31.415926f / 96000.0f);
}

TEST(Glue, ASpanGluesAsSampleBySample) {
  GlueState bySample = warmedGlue(), bySpan = warmedGlue();
  std::vector<float> left(700), right(700);
  for (int n = 0; n < 700; ++n) {
    left[n] = static_cast<float>(3.0 * std::sin(n * 0.031));
    right[n] = static_cast<float>(0.4 * std::cos(n * 0.17));
  }
  left[100] = std::numeric_limits<float>::quiet_NaN();
  right[200] = 40.0f;
  // Copied before any processing, because both forms work in place.
  std::vector<float> spanL = left, spanR = right;
  // Span lengths run 1, 14, 27, 40 and so on, so the spans start and end at uneven places. The
  // last one is cut to the 700 samples.
  for (int first = 0, length = 1; first < 700; first += length, length = length % 90 + 13)
    glueSpan(bySpan, &spanL[first], &spanR[first], std::min(length, 700 - first), kGlueAmount);
  for (int n = 0; n < 700; ++n) {
    // The two bad samples lie inside longer spans, so the span form has to replace single samples
    // and carry on.
    glueProcess(bySample, left[n], right[n], kGlueAmount);
    ASSERT_EQ(left[n], spanL[n]) << n;
    ASSERT_EQ(right[n], spanR[n]) << n;
  }
  EXPECT_EQ(bySample.left.low, bySpan.left.low);
  EXPECT_EQ(bySample.right.low, bySpan.right.low);
  EXPECT_EQ(bySample.left.dc, bySpan.left.dc);
  EXPECT_EQ(bySample.right.dc, bySpan.right.dc);
}

}  // namespace
