// The ten sample edits on small buffers: the values each one must produce.
#include "samples/sample_edits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr float kInfinity = std::numeric_limits<float>::infinity();

struct Stereo {
  std::vector<float> left;
  std::vector<float> right;
};

// A sound with both signs and distinct channels.
Stereo ramp(int frames) {
  Stereo s;
  for (int i = 0; i < frames; ++i) {
    s.left.push_back(std::sin(0.05f * static_cast<float>(i)) * 0.5f);
    s.right.push_back(std::cos(0.03f * static_cast<float>(i)) * 0.4f);
  }
  return s;
}

Stereo apply(Stereo s, SampleEdit edit) {
  applySampleEdit(s.left, s.right, kRate, edit);
  return s;
}

// The reflection as the edit describes it, step by step: the oracle for the closed form.
float reflectStepwise(float x) {
  while (x > 1.0f || x < -1.0f) x = x > 1.0f ? 2.0f - x : -2.0f - x;
  return x;
}

}  // namespace

TEST(SampleEditButtons, AppendTheRecordsOfTheirLabels) {
  const char* labels[] = {"NORM", "REV", "SNAP", "CRUSH", "DEC", "FOLD", "RING", "M/S", "RSYN", "SUB"};
  const SampleEdit records[] = {{0, 0, 0, 0},    {1, 0, 0, 0},   {2, 0, 0.75f, 0}, {3, 8, 2, 0},    {3, 16, 4, 0},
                                {4, 0, 0.5f, 0}, {5, 0, 240, 0}, {6, 0, 0.6f, 0},  {7, 0, 0.5f, 0}, {8, 0, 0.4f, 0}};
  for (int i = 0; i < kSampleEditButtonCount; ++i) {
    SCOPED_TRACE(labels[i]);
    const SampleEditButton& button = kSampleEditButtons[i];
    EXPECT_STREQ(button.label, labels[i]);
    EXPECT_EQ(button.edit.type, records[i].type);
    EXPECT_EQ(button.edit.mode, records[i].mode);
    EXPECT_EQ(button.edit.amount, records[i].amount);
    EXPECT_EQ(button.edit.extra, 0.0f);
  }
}

TEST(SampleEditRecords, OnlyKnownTypesAndFiniteNumbersAreRecords) {
  EXPECT_TRUE(isSampleEditRecord({0, 0, 0, 0}));
  EXPECT_TRUE(isSampleEditRecord({8, -3, 1e30f, -2}));
  EXPECT_FALSE(isSampleEditRecord({9, 0, 0, 0}));
  EXPECT_FALSE(isSampleEditRecord({-1, 0, 0, 0}));
  EXPECT_FALSE(isSampleEditRecord({3, 8, std::nanf(""), 0}));
  EXPECT_FALSE(isSampleEditRecord({4, 0, kInfinity, 0}));
  EXPECT_FALSE(isSampleEditRecord({4, 0, 0.5f, -kInfinity}));
  Stereo s = ramp(64);
  EXPECT_EQ(apply(s, {-1, 0, 0.5f, 0}).left, s.left) << "a refused record changes nothing";
}

TEST(SampleEdits, NormaliseRaisesThePeakTo0999UnlessNearlySilent) {
  Stereo s{{0.25f, -0.5f}, {0.1f, 0.2f}};
  Stereo out = apply(s, {kEditNormalise, 0, 0, 0});
  EXPECT_FLOAT_EQ(out.left[1], -0.999f);
  EXPECT_FLOAT_EQ(out.left[0], 0.4995f);
  EXPECT_FLOAT_EQ(out.right[1], 0.3996f);
  Stereo quiet{{0.00005f, -0.00002f}, {0.0f, 0.00001f}};
  EXPECT_EQ(apply(quiet, {kEditNormalise, 0, 0, 0}).left, quiet.left);
}

TEST(SampleEdits, ReverseTwiceRestoresTheOrder) {
  Stereo s = ramp(101);
  Stereo once = apply(s, {kEditReverse, 0, 0, 0});
  EXPECT_EQ(once.left.front(), s.left.back());
  EXPECT_EQ(once.right.back(), s.right.front());
  Stereo twice = apply(once, {kEditReverse, 0, 0, 0});
  EXPECT_EQ(twice.left, s.left);
  EXPECT_EQ(twice.right, s.right);
}

TEST(SampleEdits, SnapShapesOnlyTheFirst40Milliseconds) {
  Stereo s{std::vector<float>(3000, 0.1f), std::vector<float>(3000, -0.1f)};
  Stereo out = apply(s, {kEditSnap, 0, 0.75f, 0});
  // b = 3.25: frame 0 is driven by 3.25, frame 882 by 2.125, frame 1764 on is untouched.
  EXPECT_FLOAT_EQ(out.left[0], 0.325f * (0.325f * 0.325f + 27) / (9 * 0.325f * 0.325f + 27));
  EXPECT_FLOAT_EQ(out.right[882], -(0.2125f * (0.2125f * 0.2125f + 27) / (9 * 0.2125f * 0.2125f + 27)));
  EXPECT_NE(out.left[1763], 0.1f);
  for (int i = 1764; i < 3000; ++i) ASSERT_EQ(out.left[i], 0.1f) << i;
}

TEST(SampleEdits, CrushHoldsAndQuantises) {
  Stereo s = ramp(64);
  Stereo crushed = apply(s, {kEditCrush, 8, 2.0f, 0});
  for (int i = 0; i < 64; ++i) {
    ASSERT_EQ(crushed.left[i] * 256.0f, std::floor(crushed.left[i] * 256.0f)) << i;
    ASSERT_EQ(crushed.left[i], std::floor(256.0f * s.left[i - i % 2] + 0.5f) / 256.0f) << i;
    if (i % 2) {
      ASSERT_EQ(crushed.right[i], crushed.right[i - 1]) << i;
    }
  }
  Stereo decimated = apply(s, {kEditCrush, 16, 4.0f, 0});
  for (int i = 0; i < 64; ++i) ASSERT_EQ(decimated.left[i], decimated.left[i - i % 4]) << i;
}

TEST(SampleEdits, CrushLimitsItsHoldToTheSample) {
  Stereo s = ramp(50);
  const float first = std::floor(256.0f * s.left[0] + 0.5f) / 256.0f;
  Stereo huge = apply(s, {kEditCrush, 8, 1e30f, 0});  // beyond any integer: the whole sample
  for (float x : huge.left) ASSERT_EQ(x, first);
  Stereo negative = apply(s, {kEditCrush, 40, -7.0f, 0});  // hold 1, bits limited to 16
  for (int i = 0; i < 50; ++i) ASSERT_EQ(negative.left[i], std::floor(65536.0f * s.left[i] + 0.5f) / 65536.0f);
}

TEST(SampleEdits, FoldReflectsIntoTheUnitRange) {
  Stereo s{{0.5f, 0.9f, -0.9f, 0.0f}, {0.25f, -0.5f, 0.1f, -0.0f}};
  Stereo out = apply(s, {kEditFold, 0, 0.5f, 0});
  EXPECT_FLOAT_EQ(out.left[0], 0.5f);
  EXPECT_FLOAT_EQ(out.left[1], -0.7f);
  EXPECT_FLOAT_EQ(out.left[2], 0.7f);
  EXPECT_FLOAT_EQ(out.right[0], 0.75f);
  EXPECT_TRUE(std::signbit(out.right[3]));
}

TEST(SampleEdits, FoldInClosedFormMatchesTheStepwiseReflection) {
  const float cases[] = {1.0f,     -1.0f,   1.5f,       2.7f,     3.0f,      -3.0f,      4.0f,    -4.0f,
                         1000.3f,  -999.9f, 123456.78f, 1.0e6f,   -3.3e7f,   2.0f,       -2.0f,   1.0000001f,
                         5.0e-39f, 16.5f,   7.75f,      -1.0e5f,  3.0e7f,    33554431.f, 0.9999f, -12.125f};
  for (float x : cases) EXPECT_EQ(foldIntoUnit(x), reflectStepwise(x)) << x;
  EXPECT_EQ(foldIntoUnit(kInfinity), 0.0f);
  EXPECT_EQ(foldIntoUnit(std::nanf("")), 0.0f);
  // Far beyond where stepping could finish: a value in range all the same.
  const float far = foldIntoUnit(1.0e30f);
  EXPECT_TRUE(far >= -1.0f && far <= 1.0f);
}

TEST(SampleEdits, FoldOfAHugeAmountEndsAndStaysInRange) {
  Stereo s = ramp(1000);
  Stereo out = apply(s, {kEditFold, 0, 1e7f, 0});
  for (float x : out.left) ASSERT_TRUE(x >= -1.0f && x <= 1.0f);
  Stereo overflow = apply(s, {kEditFold, 0, 1e38f, 0});  // x times 4e38 overflows: silence, never NaN
  for (float x : overflow.right) ASSERT_TRUE(std::isfinite(x));
}

TEST(SampleEdits, RingSilencesFrameZeroAndFollowsItsCarrier) {
  Stereo s{std::vector<float>(100, 0.5f), std::vector<float>(100, 0.25f)};
  Stereo out = apply(s, {kEditRing, 0, 240.0f, 0});
  EXPECT_EQ(out.left[0], 0.0f);
  EXPECT_FLOAT_EQ(out.left[10], 0.5f * static_cast<float>(std::sin(10 * 2 * std::numbers::pi * 240 / kRate)));
  EXPECT_FLOAT_EQ(out.right[99], 0.25f * static_cast<float>(std::sin(99 * 2 * std::numbers::pi * 240 / kRate)));
}

TEST(SampleEdits, MidSideWidensOnlyTheDifference) {
  Stereo mono{{0.3f, -0.2f}, {0.3f, -0.2f}};
  EXPECT_EQ(apply(mono, {kEditMidSide, 0, 0.6f, 0}).left, mono.left);
  Stereo wide = apply({{0.5f}, {0.1f}}, {kEditMidSide, 0, 0.6f, 0});
  EXPECT_FLOAT_EQ(wide.left[0], 0.3f + 0.32f);
  EXPECT_NEAR(wide.right[0], -0.02f, 1e-6f);
}

TEST(SampleEdits, ResynthesisLocksToUpwardCrossings) {
  // A full-scale square of period 40 under a half-wet square wave: the processed signal keeps the
  // square's sign, so the crossings it finds are the square's own, at every 40th frame from 40.
  Stereo s;
  for (int i = 0; i < 400; ++i) s.left.push_back(i % 40 < 20 ? 1.0f : -1.0f);
  s.right = s.left;
  Stereo out = apply(s, {kEditResynth, 2, 0.5f, 0});  // 0.5 x + 0.35 w
  EXPECT_EQ(out.left[0], 1.0f) << "frame 0 is never processed";
  EXPECT_FLOAT_EQ(out.left[10], 0.85f);   // a period of 100 before the first crossing: phase 0.1
  EXPECT_FLOAT_EQ(out.left[30], -0.15f);  // phase 0.3 against the square's low half
  EXPECT_FLOAT_EQ(out.left[65], -0.85f);  // locked to 40 frames: phase 0.65
  for (int i = 40; i < 360; ++i) ASSERT_EQ(out.left[i], out.left[i + 40]) << i;
  EXPECT_EQ(out.left, out.right);
  Stereo single{{0.3f}, {0.3f}};
  EXPECT_EQ(apply(single, {kEditResynth, 0, 0.5f, 0}).left, single.left) << "needs two frames";
}

TEST(SampleEdits, SubAddsA55HzSine) {
  Stereo s{std::vector<float>(1000, 0.0f), std::vector<float>(1000, 0.1f)};
  Stereo out = apply(s, {kEditSub, 0, 0.4f, 0});
  EXPECT_EQ(out.left[0], 0.0f);
  const float tone = static_cast<float>(std::sin(500 * 2 * std::numbers::pi * 55 / kRate)) * 0.4f;
  EXPECT_FLOAT_EQ(out.left[500], tone);
  EXPECT_FLOAT_EQ(out.right[500], 0.1f + tone);
}

TEST(SampleEdits, NonFiniteResultsBecomeSilence) {
  Stereo s = ramp(200);
  // softClip of an infinitely driven value is inf / inf: NaN without the scrub.
  Stereo snapped = apply(s, {kEditSnap, 0, 3e38f, 0});
  for (int i = 0; i < 200; ++i) ASSERT_TRUE(std::isfinite(snapped.left[i]) && std::isfinite(snapped.right[i])) << i;
  EXPECT_EQ(snapped.left[5], 0.0f);
}
