/*
 * Runs the step clock sample by sample and checks where its steps and bars fall. Block settings go
 * in through start or startClockBlock, which sets the base step length from tempo and division.
 * The fixture's run then advances the engine, records strikes and counts samples in elapsed. Step
 * timing is read from changes of playStep, bar order from playingBar at step 0. Rate, division and
 * swing are set before the block start whose grid they shape.
 */
#include "sequencer/clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "clock_fixture.h"

namespace {

class Clock : public ClockFixture {
 protected:
  // The first sample of each of the next `steps` steps, counting the one the clock stands on.
  std::vector<std::uint32_t> stepStarts(int steps) {
    // The step the clock stands on is taken to start at elapsed, so call this right after a block
    // start, before any sample has run.
    std::vector<std::uint32_t> starts{elapsed};
    for (int step = 1; step < steps; ++step) {
      samplesToNextStep();
      // The sample that changed playStep has already been counted by run, so the new step's first
      // sample is one less than elapsed.
      starts.push_back(elapsed - 1);
    }
    return starts;
  }
};

TEST_F(Clock, TheFirstStepSoundsOnTheTransportsFirstSampleAndStepsStartNearestTheirExactPosition) {
  start();
  // At 44100 Hz and 120 BPM a beat is 22050 samples, and a quarter of that is 5512.5.
  EXPECT_DOUBLE_EQ(clock().baseStepLength, 5512.5);
  const std::vector<std::uint32_t> starts = stepStarts(17);
  EXPECT_EQ(starts[0], 0u);
  EXPECT_EQ(starts[1], 5513u) << "5512.5, a half, goes up";
  EXPECT_EQ(starts[2], 11025u);
  EXPECT_EQ(starts[16], 88200u) << "step 0 of bar two";
  EXPECT_EQ(clock().shownStep, 0);
}

// Over 256 bars no step is more than half a sample from n x base: the whole lengths never drift.
TEST_F(Clock, FractionsCarryOverTwoHundredFiftySixBarsAtEveryRateAndTempo) {
  struct Case {
    float rate;
    double tempo;
  };
  const Case cases[] = {{44100.0f, 128.0}, {48000.0f, 128.0}, {88200.0f, 128.0},
                        {96000.0f, 128.0}, {44100.0f, 93.7},  {96000.0f, 93.7}};
  for (const Case& c : cases) {
    // A fresh instance per case, so no fraction or step count carries over from the previous rate
    // and tempo.
    SetUp();
    clearPattern();
    instance->engine.mix.hostRate = c.rate;
    start(c.tempo);
    const double base = clock().baseStepLength;
    const ClockSources sources{instance->engine.patterns, instance->engine.random};
    StepHits hits;
    double worst = 0.0;
    // The very first sample has stepCounter 0 and brings this to 0, so step is the index of the
    // step under way.
    std::int64_t step = -1;
    // Step 4096 would start at the whole sample nearest 4096 x base, which is not below this
    // truncated limit, so the loop ends inside step 4095.
    const auto samples = static_cast<std::int64_t>(256 * kStepCount * base);
    for (std::int64_t sample = 0; sample < samples; ++sample) {
      clockSample(clock(), sources, hits);
      if (clock().stepCounter != 0) continue;
      ++step;
      worst = std::max(worst, std::fabs(static_cast<double>(sample) - static_cast<double>(step) * base));
    }
    EXPECT_EQ(step, 256 * kStepCount - 1);
    // Exact halves do occur: step 16 at 44100 Hz and 128 BPM belongs at 82687.5. The small margin
    // only absorbs rounding in the double arithmetic.
    EXPECT_LE(worst, 0.5 + 1e-6) << c.rate << " Hz, " << c.tempo << " BPM";
  }
}

TEST_F(Clock, FullSwingStepsStartNearestTheirExactPositionsAndFourStepsSpanOneBeat) {
  setSwing(1.0f);
  start();
  // The pattern is long, long, short, short: 2 x 1.35 + 2 x 0.65 = 4 base steps, so step 4 is back
  // on the beat at 22050.
  const std::vector<std::uint32_t> starts = stepStarts(13);
  // 1.35 x 5512.5 = 7441.875 and 0.65 x 5512.5 = 3583.125 from exact starts.
  EXPECT_EQ(starts, (std::vector<std::uint32_t>{0, 7442, 14884, 18467, 22050, 29492, 36934, 40517, 44100, 51542,
                                                58984, 62567, 66150}));
}

// A beat whose short steps would last under ten samples runs unswung whole, so it still lasts a beat.
TEST_F(Clock, SwingThatWouldMakeStepsShorterThanTenSamplesLeavesTheGridUnswung) {
  instance->engine.mix.hostRate = 1792.0f;  // 1/256 at 120 BPM: base exactly 14 samples
  // Each division halves the one before. Division 3 is a quarter of a beat, so 7 is a
  // sixty-fourth: 896 samples / 64 = 14.
  clock().division.repeatDivision = 7;
  setSwing(1.0f);  // 0.65 x 14 = 9.1
  start();
  ASSERT_DOUBLE_EQ(clock().baseStepLength, 14.0);
  EXPECT_EQ(stepStarts(5), (std::vector<std::uint32_t>{0, 14, 28, 42, 56}));
  // SetUp builds a new instance and puts the rate back to 44100, so rate and division have to be
  // set again.
  SetUp();
  instance->engine.mix.hostRate = 1792.0f;
  clock().division.repeatDivision = 7;
  setSwing(0.5f);  // 0.825 x 14 = 11.55: swung, 16.45 + 16.45 + 11.55 + 11.55
  start();
  // The exact starts are 16.45, 32.9, 44.45 and 56, and each goes to its nearest sample.
  EXPECT_EQ(stepStarts(5), (std::vector<std::uint32_t>{0, 16, 33, 44, 56}));
}

TEST_F(Clock, TempoOutsideTheHostRangeFallsBackTo120) {
  // Both ends of the range are excluded: 20 and 999 fall back, while 21 and 998 are used as given,
  // such as 44100 x 60 / 21 / 4 = 31500.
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
  // A triplet takes two thirds of 5512.5, a dot one and a half times it, and the triplet wins when
  // both are set. Divisions outside 0 to 7 are clamped: -4 gives the length of 0, and 12 gives
  // 44100 / 128.
  const Case cases[] = {{3, true, false, 3675.0}, {3, false, true, 8268.75}, {3, true, true, 3675.0},
                        {0, false, false, 44100.0}, {2, false, false, 11025.0}, {-4, false, false, 44100.0},
                        {12, false, false, 344.53125}};
  for (const Case& c : cases) {
    clock().division = StepDivision{c.division, c.triplet, c.dotted};
    start();
    EXPECT_DOUBLE_EQ(clock().baseStepLength, c.base) << "division " << c.division;
  }
}

TEST_F(Clock, StoppedTransportHoldsTheClockAtStepZeroAndARestartFiresItAtOnce) {
  start();
  for (int i = 0; i < 3; ++i) samplesToNextStep();
  run(100);
  startClockBlock(instance->engine, BlockTransport{false, 120.0}, 0);
  EXPECT_EQ(clock().stepCounter, 0u);
  EXPECT_EQ(clock().playStep, 0);
  EXPECT_EQ(clock().shownStep, 0);
  start();
  // elapsed runs on through the stop, so the expected strike is measured from here and not from 0.
  const std::uint32_t restart = elapsed;
  EXPECT_EQ(samplesOf(hitsOf(run(1), 0)), (std::vector<std::uint32_t>{restart})) << "the kick of step 0";
  // run(1) has used up the first sample of step 0. The 5513th sample after it is the one at offset
  // 5513, where step 1 begins.
  EXPECT_EQ(samplesToNextStep(), 5513u) << "step 1 starts 5513 samples after the restart";
}

TEST_F(Clock, StopTakesTheFreeRunningClockBackToStepZeroAtTheNextBlock) {
  clock().internalPlaying = true;
  startClockBlock(instance->engine, BlockTransport{}, 0);
  for (int i = 0; i < 5; ++i) samplesToNextStep();
  clock().internalPlaying = false;
  // The next block is a playing one, so no stopped block comes between to reset the clock. The
  // changed count is what tells it that stop was pressed.
  clock().stopPresses = clock().stopPresses + 1;
  const std::uint32_t stopped = elapsed;
  startClockBlock(instance->engine, BlockTransport{true, 120.0}, 0);  // the host still plays, without a position
  EXPECT_EQ(clock().playStep, 0);
  EXPECT_EQ(samplesOf(hitsOf(run(1), 0)), (std::vector<std::uint32_t>{stopped}));
}

TEST_F(Clock, WithoutTheHostsPositionTheClockRunsFreeThroughLoopsAndJumps) {
  struct Case {
    const char* name;
    BlockTransport transport;
    bool follow;
  };
  const Case cases[] = {{"no position", {true, 120.0, false, 0.0}, true},
                        {"following switched off", {true, 120.0, true, 0.0}, false},
                        {"unusable host tempo", {true, 10.0, true, 0.0}, true}};
  for (const Case& c : cases) {
    SetUp();
    clock().followSongPosition = c.follow;
    startClockBlock(instance->engine, c.transport, 512);
    for (int i = 0; i < 5; ++i) samplesToNextStep();
    run(77);
    startClockBlock(instance->engine, c.transport, 512);  // the host loops back to its song start
    EXPECT_EQ(clock().playStep, 5) << c.name;
    // The fifth change of step leaves the counter at 0 on the first sample of step 5, and 77 more
    // samples bring it to 77. A relocation to the song start would have changed both values.
    EXPECT_EQ(clock().stepCounter, 77u) << c.name;
  }
}

TEST_F(Clock, ChainedBarsPlayInOrderAndTheEditorViewFollows) {
  for (int bar = 0; bar < kBarCount; ++bar) pattern().barEnabled[bar] = bar == 0 || bar == 2 || bar == 5;
  pattern().playingBar = 2;
  start();
  // Starting from bar 2, the chain goes to 5, wraps to 0 and continues with 2 and 5, skipping the
  // disabled bars.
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
  // With its chain off, a lane keeps the bar selected in the editor when the playing bar starts
  // again.
  EXPECT_EQ(pattern().lanes[0].currentBar, 3);
}

TEST_F(Clock, SingleOrNoEnabledBar) {
  for (int bar = 0; bar < kBarCount; ++bar) pattern().barEnabled[bar] = bar == 4;
  start();
  // playingBar is 0 at the start although bar 0 is disabled; the first bar start moves it to 4,
  // where it stays.
  EXPECT_EQ(nextBars(2), (std::vector<int>{4, 4}));
  pattern().barEnabled[4] = false;
  EXPECT_EQ(nextBars(1), (std::vector<int>{4})) << "no enabled bar keeps the playing bar";
}

TEST_F(Clock, RandomBarsDrawFromTheInstancesStream) {
  for (int bar = 0; bar < kBarCount; ++bar) pattern().barEnabled[bar] = bar == 1 || bar == 3 || bar == 6;
  clock().randomBars = true;
  start();
  // The stream starts at state 1: 41, 18467, 6334, 26500; mod 3 picks 6, 6, 3, 3.
  EXPECT_EQ(nextBars(4), (std::vector<int>{6, 6, 3, 3}));
}

TEST_F(Clock, SwitchingPatternsUsesTheNewPatternsBarsAtOnce) {
  start();
  clock().currentPattern = 2;  // four enabled bars
  // Each pattern holds its own playingBar, so pattern 2 counts on from its own bar 0 and pattern 0
  // keeps its place.
  EXPECT_EQ(nextBars(3), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(instance->engine.patterns[0].playingBar, 0);
}

}  // namespace
