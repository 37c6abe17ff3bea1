#include "sequencer/clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>
#include <vector>

#include "clock_fixture.h"
#include "engine/clock_strikes.h"
#include "host/plugin_instance.h"

namespace {

constexpr std::uint32_t kSixteenthAt120 = 5512;  // trunc(0.25 beat x 0.5 s x 44100)

class Clock : public ClockFixture {};

TEST_F(Clock, SixteenthsAt120BpmLast5512SamplesAndTheFirstStepFiresOneStepAfterStart) {
  start();
  EXPECT_DOUBLE_EQ(clock().baseStepLength, 5512.5);
  EXPECT_EQ(samplesToNextStep(), kSixteenthAt120);
  EXPECT_EQ(clock().playStep, 1);
  EXPECT_EQ(clock().shownStep, 1);
  std::uint32_t samples = kSixteenthAt120;
  while (clock().playStep != 0) samples += samplesToNextStep();
  EXPECT_EQ(samples, 88192u) << "step 0 of bar two";
}

TEST_F(Clock, FullSwingStretchesTheFirstPairOfEachBeatAndShortensTheSecond) {
  setSwing(1.0f);
  start();
  const std::uint32_t longStep = 7441;   // trunc(1.35 x 5512.5)
  const std::uint32_t shortStep = 3583;  // trunc(0.65 x 5512.5)
  EXPECT_EQ(swungStepLength(clock(), 0), longStep);
  const std::uint32_t expected[] = {longStep, longStep, shortStep, shortStep, longStep, longStep, shortStep, shortStep};
  for (std::uint32_t length : expected) EXPECT_EQ(samplesToNextStep(), length) << "leaving step " << clock().playStep;
}

TEST_F(Clock, SwungStepsShorterThanTenSamplesRunUnswung) {
  instance->engine.mix.hostRate = 1792.0f;  // 1/256 at 120 BPM: base exactly 14 samples
  clock().division.repeatDivision = 7;
  setSwing(1.0f);
  start();
  ASSERT_DOUBLE_EQ(clock().baseStepLength, 14.0);
  EXPECT_EQ(swungStepLength(clock(), 0), 18u);  // trunc(18.9)
  EXPECT_EQ(swungStepLength(clock(), 1), 18u);
  EXPECT_EQ(swungStepLength(clock(), 2), 14u);  // trunc(9.1) is below 10
  EXPECT_EQ(swungStepLength(clock(), 3), 14u);
}

TEST_F(Clock, TempoOutsideTheHostRangeFallsBackTo120) {
  const double cases[][2] = {{0.0, 5512.5},    {20.0, 5512.5}, {999.0, 5512.5}, {-60.0, 5512.5},
                             {1e9, 5512.5},    {21.0, 31500.0}, {998.0, 662.8256513},
                             {std::numeric_limits<double>::quiet_NaN(), 5512.5}};
  for (const auto& [tempo, base] : cases) {
    start(tempo);
    EXPECT_NEAR(clock().baseStepLength, base, 1e-6) << "tempo " << tempo;
  }
}

TEST_F(Clock, StepDivisionWithTripletAndDottedSetsTheBaseLength) {
  struct Case {
    int division;
    bool triplet;
    bool dotted;
    double base;
  };
  const Case cases[] = {{3, true, false, 3675.0}, {3, false, true, 8268.75}, {3, true, true, 3675.0},
                        {0, false, false, 44100.0}, {2, false, false, 11025.0}, {-4, false, false, 44100.0},
                        {12, false, false, 344.53125}};
  for (const Case& c : cases) {
    clock().division = StepDivision{c.division, c.triplet, c.dotted};
    start();
    EXPECT_DOUBLE_EQ(clock().baseStepLength, c.base) << "division " << c.division;
  }
}

TEST_F(Clock, StoppedTransportHoldsTheClockAtStepZero) {
  start();
  for (int i = 0; i < 3; ++i) samplesToNextStep();
  for (int i = 0; i < 100; ++i) stepClock(instance->engine);
  startClockBlock(instance->engine, false, 120.0);
  EXPECT_EQ(clock().stepCounter, 0u);
  EXPECT_EQ(clock().playStep, 0);
  EXPECT_EQ(clock().shownStep, 0);
  start();
  EXPECT_EQ(samplesToNextStep(), kSixteenthAt120) << "a restart counts a whole step again";
}

TEST_F(Clock, HostPositionJumpsDoNotRealignTheClock) {
  start();
  for (int i = 0; i < 5; ++i) samplesToNextStep();
  for (int i = 0; i < 77; ++i) stepClock(instance->engine);
  startClockBlock(instance->engine, true, 120.0);  // the host loops back to its bar 1
  EXPECT_EQ(clock().playStep, 5);
  EXPECT_EQ(clock().stepCounter, 77u);
  EXPECT_EQ(samplesToNextStep(), kSixteenthAt120 - 77);
}

TEST_F(Clock, ChainedBarsPlayInOrderAndTheEditorViewFollows) {
  for (int bar = 0; bar < kBarCount; ++bar) pattern().barEnabled[bar] = bar == 0 || bar == 2 || bar == 5;
  pattern().playingBar = 2;
  start();
  EXPECT_EQ(nextBars(4), (std::vector<int>{5, 0, 2, 5}));
  EXPECT_EQ(clock().shownBar, 5);
  for (const Lane& lane : pattern().lanes) EXPECT_EQ(lane.currentBar, 5);
}

TEST_F(Clock, ChainOffNeverMovesThePlayingBar) {
  for (Lane& lane : pattern().lanes) lane.chain = false;
  for (Shared<bool>& enabled : pattern().barEnabled) enabled = true;
  pattern().playingBar = 1;
  pattern().currentBar = 3;  // the editor selects another bar
  pattern().lanes[0].currentBar = 3;
  start();
  EXPECT_EQ(nextBars(3), (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(pattern().lanes[0].currentBar, 3);
}

TEST_F(Clock, SingleOrNoEnabledBar) {
  for (int bar = 0; bar < kBarCount; ++bar) pattern().barEnabled[bar] = bar == 4;
  start();
  EXPECT_EQ(nextBars(2), (std::vector<int>{4, 4}));
  pattern().barEnabled[4] = false;
  EXPECT_EQ(nextBars(1), (std::vector<int>{4})) << "no enabled bar keeps the playing bar";
}

TEST_F(Clock, RandomBarsDrawFromTheAudioThreadsStream) {
  for (int bar = 0; bar < kBarCount; ++bar) pattern().barEnabled[bar] = bar == 1 || bar == 3 || bar == 6;
  clock().randomBars = true;
  std::vector<int> bars;
  // A new thread's stream starts at state 1: 41, 18467, 6334, 26500; mod 3 picks 6, 6, 3, 3.
  std::thread audio([&] {
    start();
    bars = nextBars(4);
  });
  audio.join();
  EXPECT_EQ(bars, (std::vector<int>{6, 6, 3, 3}));
}

TEST_F(Clock, SwitchingPatternsUsesTheNewPatternsBarsAtOnce) {
  start();
  clock().currentPattern = 2;  // four enabled bars
  EXPECT_EQ(nextBars(3), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(instance->engine.patterns[0].playingBar, 0);
}

}  // namespace
