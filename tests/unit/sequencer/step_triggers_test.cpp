/*
 * Runs the clock over a counted number of samples and checks which pads are hit, on which sample
 * and how hard. A case usually clears the pattern, fills a few cells, calls start and then run,
 * which returns the hits of that stretch; a further run carries on where the last one stopped, so
 * settings can be changed between two runs. Run lengths are chosen to end on or just before a
 * particular step or strike, so changing one can add or lose a hit.
 */
#include <gtest/gtest.h>

#include <vector>

#include "clock_fixture.h"

namespace {

// Sixteenths at 120 BPM and 44100 Hz, swing 0: base 5512.5, so step 1 runs from 5513 to 11025.
constexpr std::uint32_t kStepOne = 5513;
// Two steps of 5512.5 samples make 11025, so step 0 takes 5513 samples and step 1 the remaining
// 5512.
constexpr std::uint32_t kStepOneLength = 5512;

class StepTriggers : public ClockFixture {};

TEST_F(StepTriggers, GrooveZeroStartsOnItsDownbeatAndItsKicksLandOnTheBeats) {
  start();
  // Sixteen steps last 88200 samples; the one extra sample takes in the downbeat of the second
  // bar.
  const std::vector<PadHit> hits = run(88201);
  ASSERT_FALSE(hits.empty());
  EXPECT_EQ(hits.front().sample, 0u);
  EXPECT_EQ(hits.front().pad, 0) << "the kick of step 0";
  EXPECT_EQ(samplesOf(hitsOf(hits, 0)), (std::vector<std::uint32_t>{0, 22050, 44100, 66150, 88200}));
  EXPECT_EQ(samplesOf(hitsOf(hits, 2)), (std::vector<std::uint32_t>{66150}));
  EXPECT_EQ(hitsOf(hits, 4).size(), 16u + 1u + 3u + 1u) << "16 hats, ratchets 2 and 4 on steps 14, 15, bar two's first";
}

TEST_F(StepTriggers, SwingShapesTheVelocityOfTheSecondAndThirdSixteenth) {
  struct Case {
    float swing;
    float velocity;
    float expected[4];  // steps 1, 2, 3, 4
  };
  // Step 1 is scaled by 0.96 at swing 0.5 and by 0.92 at swing 1, step 2 by 1.08 and 1.16; steps 3
  // and 4 keep their velocity. The result is held in range: 0.95 x 1.16 = 1.102 becomes 1, and
  // 0.005 x 0.92 = 0.0046 becomes 0.01. A swing of 0.04 is too small to shape anything.
  const Case cases[] = {
      {0.5f, 0.8f, {0.768f, 0.864f, 0.8f, 0.8f}},
      {0.04f, 0.8f, {0.8f, 0.8f, 0.8f, 0.8f}},
      {1.0f, 0.95f, {0.874f, 1.0f, 0.95f, 0.95f}},
      {1.0f, 0.005f, {0.01f, 0.0058f, 0.005f, 0.005f}},
  };
  for (const Case& c : cases) {
    // GoogleTest calls SetUp once per test, so each row calls it again to start over instead of
    // carrying on from the row before.
    SetUp();
    clearPattern();
    setSwing(c.swing);
    for (int step = 1; step <= 4; ++step) cell(0, step).velocity = c.velocity;
    start();
    const std::vector<PadHit> hits = run(30000);
    ASSERT_EQ(hits.size(), 4u) << "swing " << c.swing;
    for (int i = 0; i < 4; ++i)
      EXPECT_NEAR(hits[i].velocity, c.expected[i], 1e-6) << "swing " << c.swing << " step " << i + 1;
  }
}

TEST_F(StepTriggers, MutedAndUnsoloedPadsAndMutedOrQuietStepsStaySilent) {
  clearPattern();
  for (int pad : {2, 3, 5, 6}) cell(pad, 1).velocity = 0.7f;
  cell(6, 1).muted = true;
  cell(7, 1).velocity = 0.001f;  // not above the on threshold
  instance->engine.pads[3].mute = true;
  start();
  // The last sample run is number 5513, the first of step 1.
  std::vector<PadHit> hits = run(kStepOne + 1);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].pad, 2);
  EXPECT_EQ(hits[1].pad, 5);

  for (int pad : {2, 3, 5}) cell(pad, 2).velocity = 0.7f;
  instance->engine.pads[5].solo = true;
  // Mute wins over solo, so pad 3 stays silent. Pad 2 is not muted but drops out because other
  // pads are soloed.
  instance->engine.pads[3].solo = true;  // soloed but muted
  // Covers samples 5514 to 11025, ending on the first sample of step 2.
  hits = run(kStepOneLength);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].pad, 5);
}

// Ratchets and triplets are measured from each step's first sample over its whole length, so the
// carried fraction never moves them off their step.
TEST_F(StepTriggers, RatchetsStrikeAtEvenDivisionsOfTheStepWithTheStepsOwnVelocity) {
  clearPattern();
  cell(0, 1) = StepCell{0.7f, 4};
  start();
  const std::vector<PadHit> hits = run(2 * kStepOne);
  EXPECT_EQ(samplesOf(hits), (std::vector<std::uint32_t>{kStepOne, kStepOne + 1378, kStepOne + 2756, kStepOne + 4134}));
  for (const PadHit& hit : hits) EXPECT_FLOAT_EQ(hit.velocity, 0.7f);
}

TEST_F(StepTriggers, RatchetsSkipSwingShapingButCarryTheStepsValues) {
  clearPattern();
  setSwing(0.5f);  // steps 0, 1 last 1.175 x 5512.5 = 6477.19 samples, step 2 0.825 x 5512.5 = 4547.81
  StepCell& ratcheted = cell(0, 2);
  ratcheted.velocity = 0.8f;
  ratcheted.ratchet = 2;
  ratcheted.pan = -0.3f;
  ratcheted.delaySend = 0.4f;
  start();
  // Stops where step 2 ends, at 12954 + 4548 = 17502.
  const std::vector<PadHit> hits = run(12954 + 4548);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].sample, 12954u) << "nearest 2 x 6477.1875";
  EXPECT_EQ(hits[1].sample - hits[0].sample, 4548u / 2) << "half of the step's 4548 samples";
  // Swing shapes only the first strike, 0.8 x 1.08 = 0.864; the repeat has the cell's plain 0.8.
  EXPECT_NEAR(hits[0].velocity, 0.864f, 1e-6);
  EXPECT_FLOAT_EQ(hits[1].velocity, 0.8f);
  EXPECT_FLOAT_EQ(instance->engine.pads[0].panOffset, -0.3f);
  EXPECT_FLOAT_EQ(instance->engine.pads[0].sendAmount, 0.4f);
}

TEST_F(StepTriggers, TripletStepsDelayTheMainHitAndSqueezeRatchetsIntoTwoThirds) {
  clearPattern();
  StepCell& triplet = cell(0, 1);
  triplet.velocity = 0.7f;
  triplet.ratchet = 4;
  triplet.triplet = true;
  start();
  const std::vector<PadHit> hits = run(2 * kStepOne);
  ASSERT_EQ(hits.size(), 4u);
  EXPECT_TRUE(hits[0].pending);
  EXPECT_EQ(hits[0].sample, kStepOne);
  EXPECT_EQ(hits[0].pendingDelay, 1819) << "trunc(0.44 x 5512.5 x 0.75)";
  // Two thirds of 5512 samples, split in four, is 918.67; the multiples 918.67, 1837.33 and 2756
  // lose their fractions.
  const std::uint32_t extra[] = {918, 1837, 2756};
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(hits[i + 1].pending) << "ratchet hits are never late";
    EXPECT_EQ(hits[i + 1].sample, kStepOne + extra[i]);
  }
}

TEST_F(StepTriggers, LateStepsArePendingByAFractionOfTheUnswungStep) {
  struct Case {
    float late;
    bool triplet;
    float swing;
    int delay;
  };
  // A delay of -1 marks a hit that must not be pending. A late value of 0.005 would give 20
  // samples but is too small to count as late.
  const Case cases[] = {{0.2f, false, 0.0f, 826},   // trunc(0.2 x 5512.5 x 0.75)
                        {0.2f, false, 1.0f, 826},   // swing stretches the step, not the delay
                        {0.7f, true, 0.0f, 4134},   // 0.7 + 0.44 is limited to 1
                        {-0.5f, true, 0.0f, -1},    // -0.06: not late, plays at once
                        {0.005f, false, 0.0f, -1}};
  for (const Case& c : cases) {
    SetUp();
    clearPattern();
    setSwing(c.swing);
    cell(0, 1) = StepCell{0.7f};
    cell(0, 1).late = c.late;
    cell(0, 1).triplet = c.triplet;
    start();
    const std::vector<PadHit> hits = run(8000);
    ASSERT_EQ(hits.size(), 1u) << "late " << c.late;
    EXPECT_EQ(hits[0].pending, c.delay >= 0) << "late " << c.late;
    if (c.delay >= 0) {
      EXPECT_EQ(hits[0].pendingDelay, c.delay) << "late " << c.late;
    }
  }
}

TEST_F(StepTriggers, MutedRatchetStepPlaysNothing) {
  clearPattern();
  cell(0, 1) = StepCell{0.9f, 4};
  cell(0, 1).muted = true;
  start();
  // The cell's mute covers the repeats as well as the first strike; the run spans the whole of
  // step 1.
  EXPECT_TRUE(run(2 * kStepOne).empty());
}

TEST_F(StepTriggers, ARatchetOfEightNeedsAStepOfSixtyFourSamples) {
  struct Case {
    float rate;  // 1/256 at 120 BPM: base = rate / 128
    std::size_t hits;
  };
  // 8064 / 128 gives a step of 63 samples, where only the main hit sounds; 8192 / 128 gives 64,
  // enough for eight strikes 8 samples apart.
  for (const Case& c : {Case{8064.0f, 1}, Case{8192.0f, 8}}) {
    SetUp();
    clearPattern();
    instance->engine.mix.hostRate = c.rate;
    clock().division.repeatDivision = 7;
    cell(0, 1) = StepCell{0.9f, 8};
    start();
    const std::uint32_t length = static_cast<std::uint32_t>(c.rate / 128.0f);
    const std::vector<PadHit> hits = run(2 * length);
    EXPECT_EQ(hits.size(), c.hits) << "step of " << length << " samples";
  }
}

TEST_F(StepTriggers, MutingAPadMidStepSilencesItsRemainingRatchets) {
  clearPattern();
  cell(0, 1) = StepCell{0.9f, 4};
  start();
  // The last sample run is 1378 into the step, where the second strike falls. The strikes at 2756
  // and 4134 are still to come, and the mute must stop them, so it has to be looked at for each
  // strike and not just when the step starts.
  EXPECT_EQ(run(kStepOne + 1379).size(), 2u);
  instance->engine.pads[0].mute = true;
  EXPECT_TRUE(run(kStepOneLength).empty());
}

TEST_F(StepTriggers, SwitchingPatternPlaysTheNewPatternFromTheNextStep) {
  start();
  run(kStepOne + 1);  // steps 0 and 1 of groove 0
  // The change comes just after step 1 has started. The new pattern takes over at step 2 rather
  // than from its own beginning.
  clock().currentPattern = 3;
  const std::vector<PadHit> hits = run(kStepOneLength);  // step 2 of groove 3: only its even-step hat
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].pad, 4);
  EXPECT_FLOAT_EQ(hits[0].velocity, 0.52f);
}

}  // namespace
