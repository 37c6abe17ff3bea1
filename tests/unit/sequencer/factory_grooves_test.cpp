/*
 * Checks the grooves that fillFactoryGrooves writes into the patterns of a new instance. Groove 0
 * is compared cell by cell with a table of hits, while the generated grooves are sampled by rule:
 * number of bars, kick, snare and hat placement, snare roll and late offsets. A last test edits
 * two grooves and fills again. No clock runs here; the tests read the stored cells directly.
 */
#include <gtest/gtest.h>

#include <memory>

#include "host/plugin_instance.h"
#include "sequencer/pattern.h"

namespace {

class FactoryGrooves : public ::testing::Test {
 protected:
  void SetUp() override {
    instance = std::make_unique<PluginInstance>();
    fillFactoryGrooves(instance->engine.patterns);
  }
  // The index order is groove, pad, bar, step, unlike the fixture of the clock tests, which takes
  // the pad first and works on the current pattern.
  const StepCell& cell(int groove, int pad, int bar, int step) const {
    return instance->engine.patterns[groove].lanes[pad].bars[bar].steps[step];
  }
  std::unique_ptr<PluginInstance> instance;
};

// A hit that holds from bar `fromBar` on (later variation bars copy earlier ones).
struct Groove0Hit {
  int fromBar;
  int pad;
  int step;
  float velocity;
  int ratchet;
};

// Order matters: an entry for a later bar must come after the one it replaces. Pad 1 step 12 is
// 0.92 from bar 0 and becomes 0.85 in bar 3.
constexpr Groove0Hit kGroove0[] = {
    {0, 0, 0, 0.95f, 1},  {0, 0, 4, 0.95f, 1},  {0, 0, 8, 0.95f, 1},  {0, 0, 12, 0.95f, 1},
    {0, 1, 4, 0.90f, 1},  {0, 1, 12, 0.92f, 1}, {0, 2, 12, 0.85f, 1},
    {0, 4, 0, 0.82f, 1},  {0, 4, 1, 0.62f, 1},  {0, 4, 2, 0.62f, 1},  {0, 4, 3, 0.62f, 1},
    {0, 4, 4, 0.82f, 1},  {0, 4, 5, 0.62f, 1},  {0, 4, 6, 0.62f, 1},  {0, 4, 7, 0.62f, 1},
    {0, 4, 8, 0.82f, 1},  {0, 4, 9, 0.62f, 1},  {0, 4, 10, 0.62f, 1}, {0, 4, 11, 0.62f, 1},
    {0, 4, 12, 0.82f, 1}, {0, 4, 13, 0.62f, 1}, {0, 4, 14, 0.62f, 2}, {0, 4, 15, 0.62f, 4},
    {0, 5, 2, 0.70f, 1},  {0, 5, 10, 0.75f, 1},
    {1, 6, 2, 0.80f, 1},  {1, 6, 6, 0.82f, 1},  {1, 6, 10, 0.80f, 1}, {1, 6, 14, 0.85f, 1},
    {1, 1, 7, 0.45f, 1},
    {2, 0, 10, 0.88f, 1}, {2, 7, 3, 0.75f, 1},  {2, 7, 6, 0.78f, 1},  {2, 7, 11, 0.82f, 1},
    {3, 1, 10, 0.70f, 1}, {3, 1, 12, 0.85f, 1}, {3, 1, 13, 0.88f, 1}, {3, 1, 14, 0.92f, 2},
    {3, 1, 15, 0.98f, 4}, {3, 14, 0, 0.85f, 1},
};

Groove0Hit expectedGroove0(int bar, int pad, int step) {
  Groove0Hit expected{0, pad, step, 0.0f, 1};
  // Bars 4 and up are expected to be empty, so the hits of bar 3 do not carry on into them.
  if (bar > 3) return expected;
  // There is no early exit, so the last matching entry wins. For pad 1 step 12, bar 2 finds 0.92
  // alone, while bar 3 finds 0.92 and then 0.85.
  for (const Groove0Hit& hit : kGroove0)
    if (hit.pad == pad && hit.step == step && hit.fromBar <= bar) expected = hit;
  return expected;
}

TEST_F(FactoryGrooves, GrooveZeroHoldsTheTabledBarsWithOnlyBarZeroEnabled) {
  for (int bar = 0; bar < kBarCount; ++bar) {
    for (int pad = 0; pad < kLaneCount; ++pad) {
      for (int step = 0; step < kStepCount; ++step) {
        const Groove0Hit expected = expectedGroove0(bar, pad, step);
        const StepCell& actual = cell(0, pad, bar, step);
        EXPECT_EQ(actual.velocity, expected.velocity) << "bar " << bar << " pad " << pad << " step " << step;
        EXPECT_EQ(actual.ratchet, expected.ratchet) << "bar " << bar << " pad " << pad << " step " << step;
        // Late, gate and the flags are checked on silent cells too, so the fill has to leave the
        // defaults there.
        EXPECT_EQ(actual.late, 0.0f);
        EXPECT_EQ(actual.gate, 0.8f);
        EXPECT_FALSE(actual.muted || actual.triplet || actual.reverse);
      }
    }
  }
  // Bars 1 to 3 hold variations but stay disabled, so the chain does not reach them until they are
  // enabled.
  for (int bar = 0; bar < kBarCount; ++bar) EXPECT_EQ(instance->engine.patterns[0].barEnabled[bar], bar == 0);
  EXPECT_EQ(instance->engine.patterns[0].playingBar, 0);
}

TEST_F(FactoryGrooves, GeneratedGroovesEnableTwoToFourBars) {
  // These counts fit 2 + groove mod 3: 62 mod 3 = 2 gives four bars, and 63 mod 3 = 0 gives two.
  const int cases[][2] = {{1, 3}, {2, 4}, {3, 2}, {4, 3}, {62, 4}, {63, 2}};
  for (const auto& [groove, bars] : cases) {
    EXPECT_EQ(countEnabledBars(instance->engine.patterns[groove]), bars) << "groove " << groove;
    for (int bar = 0; bar < kBarCount; ++bar)
      EXPECT_EQ(instance->engine.patterns[groove].barEnabled[bar], bar < bars) << "groove " << groove << " bar " << bar;
    // The index `bars` is the first bar after the enabled ones. It exists because at most four of
    // the eight bars are enabled.
    for (int step = 0; step < kStepCount; ++step)
      EXPECT_EQ(cell(groove, 0, bars, step).velocity, 0.0f) << "disabled bars stay empty";
  }
}

TEST_F(FactoryGrooves, GrooveTwoPutsPadSevenOnStepsThreeSevenAndTwelve) {
  const float expected[kStepCount] = {0, 0, 0, 0.56f, 0, 0, 0, 0.56f, 0, 0, 0, 0, 0.64f, 0, 0, 0};
  for (int step = 0; step < kStepCount; ++step)
    EXPECT_FLOAT_EQ(cell(2, 7, 0, step).velocity, expected[step]) << "step " << step;
}

TEST_F(FactoryGrooves, GeneratedKickSnareAndHatsFollowTheVariant) {
  // Groove 3 (variant 3): kick on the beats, snare on 4 and 12, hats on even steps plus the odd step 3 of each beat.
  for (int step = 0; step < kStepCount; ++step) {
    EXPECT_EQ(cell(3, 0, 1, step).velocity, step % 4 == 0 ? 0.9f : 0.0f) << "kick step " << step;
    EXPECT_EQ(cell(3, 1, 1, step).velocity, step == 4 || step == 12 ? 0.88f : 0.0f) << "snare step " << step;
    // Read as a chain: beats get 0.78, other even steps and step 3 of a beat get 0.52, the rest
    // nothing. One beat is therefore 0.78, 0, 0.52, 0.52.
    const float hat = step % 4 == 0 ? 0.78f : step % 2 == 0 || step % 4 == 3 ? 0.52f : 0.0f;
    EXPECT_EQ(cell(3, 4, 1, step).velocity, hat) << "hat step " << step;
    EXPECT_EQ(cell(3, 6, 1, step).velocity, 0.0f);
  }
  // Groove 8 (variant 0): pad 6 on the off-beat eighths.
  for (int step = 0; step < kStepCount; ++step)
    EXPECT_EQ(cell(8, 6, 0, step).velocity, step % 4 == 2 ? 0.62f : 0.0f) << "step " << step;
}

TEST_F(FactoryGrooves, VariantFourEndsEachBarWithASnareRoll) {
  for (int bar = 0; bar < 3; ++bar) {  // groove 4 has three bars
    EXPECT_EQ(cell(4, 1, bar, 14).ratchet, 2);
    EXPECT_EQ(cell(4, 1, bar, 14).velocity, 0.70f);
    EXPECT_EQ(cell(4, 1, bar, 15).ratchet, 4);
    EXPECT_EQ(cell(4, 1, bar, 15).velocity, 0.82f);
  }
  // Groove 12 has the same variant as groove 4, since 12 mod 8 = 4. Groove 5 does not, so its last
  // snare step keeps a single hit.
  EXPECT_EQ(cell(12, 1, 0, 15).ratchet, 4);
  EXPECT_EQ(cell(5, 1, 0, 15).ratchet, 1);
}

TEST_F(FactoryGrooves, KickAndHatsCarryTheirLateFeel) {
  // Groove 1, bar 1: kick late 0.025 where (j + 1 + 1) mod 5 = 0, hats -0.018 where (j + 1) mod 3 = 0.
  for (int step = 0; step < kStepCount; ++step) {
    // In this bar the kick offset falls on steps 3, 8 and 13 and the hat offset on 2, 5, 8, 11 and
    // 14. The offsets are checked whatever the velocity of the cell.
    EXPECT_EQ(cell(1, 0, 1, step).late, (step + 2) % 5 == 0 ? 0.025f : 0.0f) << "kick step " << step;
    EXPECT_EQ(cell(1, 4, 1, step).late, (step + 1) % 3 == 0 ? -0.018f : 0.0f) << "hat step " << step;
    EXPECT_EQ(cell(1, 1, 1, step).late, 0.0f);
  }
}

TEST_F(FactoryGrooves, RefillingRestoresTheFactoryGrooves) {
  // One change is to a cell and the other to a bar switch, because a refill has to reset both
  // kinds of data.
  instance->engine.patterns[5].lanes[9].bars[0].steps[3].velocity = 1.0f;
  instance->engine.patterns[0].barEnabled[3] = true;
  fillFactoryGrooves(instance->engine.patterns);
  EXPECT_EQ(cell(5, 9, 0, 3).velocity, 0.0f);
  EXPECT_EQ(countEnabledBars(instance->engine.patterns[0]), 1);
}

}  // namespace
