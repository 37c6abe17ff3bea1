// The ten sample edits on small buffers: the values each one must produce.
#include "samples/sample_edits.h"

#include <gtest/gtest.h>

#include <cstring>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "samples/edit_sines.h"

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

// The chain in one call with carriers and resynthesis sines kept between records (and `resynth`
// kept from earlier chains).
Stereo applyChain(Stereo s, const std::vector<SampleEdit>& chain, ResynthSines& resynth) {
  CarrierSines carriers;
  for (const SampleEdit& edit : chain) requireCarrierSines(carriers, edit, kRate, s.left.size());
  carriers.prepare();
  for (int part = 0; part < carriers.partCount(); ++part) carriers.fillPart(part);
  applySampleEdits(s.left, s.right, kRate, chain.data(), static_cast<int>(chain.size()), carriers, resynth);
  return s;
}

bool sameBits(const std::vector<float>& a, const std::vector<float>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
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

TEST(SampleEdits, CrushHoldsEveryGroupFromItsFirstFrameWhateverTheLength) {
  // Odd lengths end in part groups; values on the quantiser's rounding edges, both signs.
  Stereo s = ramp(45);
  s.left[4] = -0.5f / 256.0f;
  s.left[8] = 1.5f / 256.0f;
  s.right[12] = -2.5f / 256.0f;
  s.right[16] = -0.0f;
  for (int hold = 1; hold <= 5; ++hold) {
    SCOPED_TRACE(hold);
    Stereo out = apply(s, {kEditCrush, 8, static_cast<float>(hold), 0});
    for (int i = 0; i < 45; ++i) {
      const int first = i - i % hold;
      ASSERT_EQ(out.left[i], std::floor(256.0f * s.left[first] + 0.5f) / 256.0f) << i;
      ASSERT_EQ(out.right[i], std::floor(256.0f * s.right[first] + 0.5f) / 256.0f) << i;
    }
  }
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

TEST(SampleEdits, FoldGivesTheStepwiseReflectionAtEveryDrive) {
  // Drives that fold once, a few times, many times and beyond any integer; frames four at a time
  // and a remainder. Where stepping would take long, the closed form checked above is the oracle.
  Stereo s = ramp(203);
  s.left[7] = 1e-3f;
  s.right[9] = -0.0f;
  auto reflected = [](float x) { return std::fabs(x) < 1e4f ? reflectStepwise(x) : foldIntoUnit(x); };
  for (float amount : {0.25f, 0.5f, 1.0f, 3.0f, 40.0f, 1e6f, 1e10f}) {
    SCOPED_TRACE(amount);
    Stereo out = apply(s, {kEditFold, 0, amount, 0});
    const float drive = 4.0f * amount + 1.0f;
    for (int i = 0; i < 203; ++i) {
      ASSERT_EQ(out.left[i], reflected(s.left[i] * drive)) << i;
      ASSERT_EQ(out.right[i], reflected(s.right[i] * drive)) << i;
    }
  }
  EXPECT_TRUE(std::signbit(apply(s, {kEditFold, 0, 0.5f, 0}).right[9]));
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

TEST(SampleEdits, RingAtZeroHertzSilences) {
  Stereo s = ramp(37);
  Stereo out = apply(s, {kEditRing, 0, 0.0f, 0});
  for (int i = 0; i < 37; ++i) ASSERT_TRUE(out.left[i] == 0.0f && out.right[i] == 0.0f) << i;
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

TEST(SampleEdits, SineResynthesisFollowsEachCrossingsPhase) {
  // The square of period 40 again under a half-wet sine: from frame 40 on, frame 40 + k holds
  // the phase summed k + 1 times by 1/40, in every period alike.
  Stereo s;
  for (int i = 0; i < 400; ++i) s.left.push_back(i % 40 < 20 ? 1.0f : -1.0f);
  s.right = s.left;
  Stereo out = apply(s, {kEditResynth, 0, 0.5f, 0});
  double phase = 0.0;
  for (int k = 0; k < 40; ++k) {
    phase += 1.0 / 40.0;
    if (phase >= 1.0) phase -= 1.0;
    const double wave = 0.7 * 0.5f * std::sin(2.0 * std::numbers::pi * phase);
    for (int start = 40; start + k < 400; start += 40) {
      const float dry = s.left[static_cast<std::size_t>(start + k)];
      ASSERT_EQ(out.left[static_cast<std::size_t>(start + k)], static_cast<float>(0.5 * dry + wave)) << start + k;
    }
  }
  EXPECT_EQ(out.left, out.right);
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
  // Whatever the edit, a non-finite frame it was given leaves as silence or a finite value.
  s.left[1] = std::nanf("");
  s.right[150] = -kInfinity;
  for (const SampleEditButton& button : kSampleEditButtons) {
    SCOPED_TRACE(button.label);
    Stereo out = apply(s, button.edit);
    for (int i = 0; i < 200; ++i) ASSERT_TRUE(std::isfinite(out.left[i]) && std::isfinite(out.right[i])) << i;
  }
}

// Kept sines stand for the library's values: a chain gives what its records give one by one,
// whether the resynthesis sines were kept for this sound or another one before.
TEST(SampleEdits, AChainInOneCallIsItsRecordsOneByOne) {
  std::vector<SampleEdit> chain;
  for (int i = 0; i < kMaxSampleEdits; ++i) chain.push_back(kSampleEditButtons[(i * 7) % kSampleEditButtonCount].edit);
  chain[3] = {kEditResynth, 0, 0.8f, 0};
  chain[9] = {kEditRing, 0, 61.0f, 0};
  chain[14] = {kEditCrush, 6, 3.0f, 0};
  Stereo first = ramp(4099), second = ramp(1001);
  first.left[100] = std::nanf("");
  second.right[3] = kInfinity;
  ResynthSines kept;
  for (Stereo* s : {&first, &second, &first}) {
    Stereo oneByOne = *s;
    for (const SampleEdit& edit : chain) oneByOne = apply(oneByOne, edit);
    const Stereo atOnce = applyChain(*s, chain, kept);
    EXPECT_TRUE(sameBits(atOnce.left, oneByOne.left));
    EXPECT_TRUE(sameBits(atOnce.right, oneByOne.right));
  }
}
