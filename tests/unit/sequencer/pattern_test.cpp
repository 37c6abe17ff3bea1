/*
 * Exercises the functions that reset a pattern, count its enabled bars and copy one bar over
 * another. Apart from the construction case, each test starts from a freshly reset pattern in
 * which only bar 0 is enabled, changes a few fields directly, calls one function and reads the
 * fields back.
 */
#include "sequencer/pattern.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "host/plugin_instance.h"

namespace {

std::unique_ptr<Pattern> freshPattern() {
  auto pattern = std::make_unique<Pattern>();
  resetPattern(*pattern);
  return pattern;
}

// Zero is not the rest value of every field: ratchet rests at 1 and gate at 0.8, so filling a cell
// with zeros would not pass as a reset.
void expectResetCell(const StepCell& cell) {
  EXPECT_EQ(cell.velocity, 0.0f);
  EXPECT_EQ(cell.ratchet, 1);
  EXPECT_FALSE(cell.reverse);
  EXPECT_EQ(cell.cutoff, 0.0f);
  EXPECT_EQ(cell.resonance, 0.0f);
  EXPECT_EQ(cell.pitch, 0.0f);
  EXPECT_EQ(cell.pan, 0.0f);
  EXPECT_EQ(cell.gate, 0.8f);
  EXPECT_EQ(cell.late, 0.0f);
  EXPECT_EQ(cell.delaySend, 0.0f);
  EXPECT_EQ(cell.delaySendShown, 0.0f);
  EXPECT_FALSE(cell.muted);
  EXPECT_FALSE(cell.triplet);
}

TEST(Pattern, ResetClearsStepsAndBarsButKeepsLaneViewAndChain) {
  auto pattern = freshPattern();
  StepCell& cell = pattern->lanes[3].bars[5].steps[9];
  // Every value differs from its default, so a field that the reset skips shows up. The values are
  // matched by position, so their order has to follow StepCell's.
  cell = StepCell{0.7f, 4, true, 0.5f, 0.2f, 3.0f, -0.4f, 1.5f, 0.1f, 0.6f, 0.6f, true, true};
  pattern->barEnabled[5] = true;
  pattern->currentBar = 5;
  pattern->playingBar = 5;
  pattern->lanes[3].currentBar = 5;
  pattern->lanes[3].chain = false;

  resetPattern(*pattern);

  expectResetCell(pattern->lanes[3].bars[5].steps[9]);
  for (int bar = 0; bar < kBarCount; ++bar) EXPECT_EQ(pattern->barEnabled[bar], bar == 0) << "bar " << bar;
  EXPECT_EQ(pattern->currentBar, 0);
  EXPECT_EQ(pattern->playingBar, 0);
  // The pattern's currentBar goes back to 0 while the lane's own currentBar stays at 5; they are
  // separate fields.
  EXPECT_EQ(pattern->lanes[3].currentBar, 5);
  EXPECT_FALSE(pattern->lanes[3].chain);
}

TEST(Pattern, ConstructedLanesShowBarZeroWithChainOn) {
  // Built without freshPattern, so the defaults checked here come from construction alone.
  auto pattern = std::make_unique<Pattern>();
  for (const Lane& lane : pattern->lanes) {
    EXPECT_EQ(lane.currentBar, 0);
    EXPECT_TRUE(lane.chain);
  }
  expectResetCell(pattern->lanes[15].bars[7].steps[15]);
  EXPECT_EQ(countEnabledBars(*pattern), 1);
}

TEST(Pattern, CountEnabledBarsCountsTheSetFlags) {
  auto pattern = freshPattern();
  EXPECT_EQ(countEnabledBars(*pattern), 1);
  // The count may fall to 0; the last enabled bar gets no special treatment.
  pattern->barEnabled[0] = false;
  EXPECT_EQ(countEnabledBars(*pattern), 0);
  for (Shared<bool>& enabled : pattern->barEnabled) enabled = true;
  EXPECT_EQ(countEnabledBars(*pattern), 8);
}

TEST(Pattern, CopyBarCopiesEveryLaneAndEnablesTheTarget) {
  auto pattern = freshPattern();
  for (int lane = 0; lane < kLaneCount; ++lane) {
    // Lane n gets its note on step n, so a copy that mixes up lanes or steps breaks the diagonal.
    // This needs at least as many steps as lanes.
    pattern->lanes[lane].bars[1].steps[lane].velocity = 0.5f;
    pattern->lanes[lane].bars[1].steps[lane].ratchet = 3;
    pattern->lanes[lane].bars[6].steps[0].velocity = 0.9f;  // overwritten by the copy
  }
  copyBar(*pattern, 1, 6);
  for (int lane = 0; lane < kLaneCount; ++lane) {
    for (int step = 0; step < kStepCount; ++step) {
      const StepCell& copied = pattern->lanes[lane].bars[6].steps[step];
      EXPECT_EQ(copied.velocity, step == lane ? 0.5f : 0.0f) << "lane " << lane << " step " << step;
      EXPECT_EQ(copied.ratchet, step == lane ? 3 : 1);
    }
  }
  EXPECT_TRUE(pattern->barEnabled[6]);
  // The source was never enabled and stays so: the copy switches the target on rather than copying
  // the source's flag.
  EXPECT_FALSE(pattern->barEnabled[1]);
}

TEST(Pattern, CopyBarOntoItselfKeepsTheStepsAndEnablesTheBar) {
  auto pattern = freshPattern();
  pattern->lanes[2].bars[2].steps[7].velocity = 0.66f;
  copyBar(*pattern, 2, 2);
  EXPECT_EQ(pattern->lanes[2].bars[2].steps[7].velocity, 0.66f);
  EXPECT_TRUE(pattern->barEnabled[2]);
}

TEST(Pattern, CopyBarOutsideTheEightBarsDoesNothing) {
  // Pairs of source and target, each with at least one index outside 0 to 7.
  const int cases[][2] = {{-1, 0}, {0, -1}, {8, 1}, {1, 8}, {0, 100}, {-5, 9}};
  for (const auto& bars : cases) {
    auto pattern = freshPattern();
    pattern->lanes[0].bars[0].steps[0].velocity = 0.9f;
    copyBar(*pattern, bars[0], bars[1]);
    EXPECT_EQ(countEnabledBars(*pattern), 1) << bars[0] << " -> " << bars[1];
    // Bar 0 holds the 0.9 marker, so the search starts at bar 1. If target 100 were limited to 7
    // instead of refused, the marker would turn up in bar 7.
    for (int bar = 1; bar < kBarCount; ++bar) EXPECT_EQ(pattern->lanes[0].bars[bar].steps[0].velocity, 0.0f);
  }
}

}  // namespace
