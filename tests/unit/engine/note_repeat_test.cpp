/*
 * Steps the clock and the note repeat one sample at a time, without rendering audio, and checks on
 * which samples which pads are struck. The fixture parks a sentinel in each pad's lastHitVelocity;
 * run() ticks the engine, takes a changed value as a strike and puts the sentinel back. Sample
 * positions count on across runs, so a later run in a test reports absolute times. A change of
 * transport has to be followed by blockStart() before the next run. The last test leaves the
 * fixture aside and presses from one thread while another ticks.
 */
#include "engine/note_repeat.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "engine/voice/voice.h"
#include "engine/clock_strikes.h"
#include "host/plugin_instance.h"

namespace {

constexpr std::uint32_t kSixteenth = 5512;  // trunc(5512.5) at 120 BPM and 44100 Hz: the stopped repeat's length

// The clock and note repeat in the render loop's order, over an empty pattern so
// that every strike seen is a repeat strike.
class NoteRepeat : public ::testing::Test {
 protected:
  static constexpr float kNoHit = -1.0f;

  // Called again inside a test to start over, so it resets the fixture's own transport flag and
  // sample count along with the instance.
  void SetUp() override {
    instance = std::make_unique<PluginInstance>();
    fillFactoryGrooves(instance->engine.patterns);
    resetPattern(instance->engine.patterns[0]);
    instance->engine.mix.hostRate = 44100.0f;
    instance->engine.sequencer.swingAmount = 0.0f;
    transportRuns = false;
    elapsed = 0;
    for (PadChannel& pad : instance->engine.pads) {
      pad.sample.left.assign(256, 0.5f);
      pad.sample.right.assign(256, 0.5f);
      pad.lastHitVelocity = kNoHit;
    }
  }

  void blockStart() { startClockBlock(instance->engine, BlockTransport{transportRuns, 120.0}, 0); }

  // Samples (from 0 at the first run) at which a strike happened, and the pads it struck.
  struct Strike {
    std::uint32_t sample;
    std::vector<int> pads;
  };

  std::vector<Strike> run(std::uint32_t samples) {
    std::vector<Strike> strikes;
    for (std::uint32_t n = 0; n < samples; ++n, ++elapsed) {
      if (transportRuns) stepClock(instance->engine);
      // The clock steps first, so that a step starting on this sample is already known when the
      // repeat ticks.
      if (instance->engine.noteRepeat.repeatActive) noteRepeatTick(instance->engine);
      Strike strike{elapsed, {}};
      for (int pad = 0; pad < kPadCount; ++pad) {
        PadChannel& channel = instance->engine.pads[pad];
        if (channel.lastHitVelocity == kNoHit) continue;
        EXPECT_FLOAT_EQ(channel.lastHitVelocity, kRepeatVelocity);
        EXPECT_FALSE(channel.pendingTrigger) << "repeat strikes are never late";
        strike.pads.push_back(pad);
        // Without this the same strike would be reported again on the next sample.
        channel.lastHitVelocity = kNoHit;
      }
      if (!strike.pads.empty()) strikes.push_back(strike);
    }
    return strikes;
  }

  static std::vector<std::uint32_t> samplesOf(const std::vector<Strike>& strikes) {
    std::vector<std::uint32_t> samples;
    for (const Strike& strike : strikes) samples.push_back(strike.sample);
    return samples;
  }

  std::unique_ptr<PluginInstance> instance;
  bool transportRuns = false;
  std::uint32_t elapsed = 0;
};

TEST_F(NoteRepeat, StoppedTransportStrikesAtThePressAndEveryRepeatLengthAfter) {
  blockStart();
  pressRepeat(instance->engine.noteRepeat);
  // Covers samples 0 to 16535; a fourth strike, due at 16536, falls just outside.
  const std::vector<Strike> strikes = run(3 * kSixteenth);
  EXPECT_EQ(samplesOf(strikes), (std::vector<std::uint32_t>{0, kSixteenth, 2 * kSixteenth}));
  ASSERT_FALSE(strikes.empty());
  EXPECT_EQ(strikes[0].pads.size(), 16u) << "every pad repeats";
}

TEST_F(NoteRepeat, ANewPressRestartsTheCountFromThePress) {
  blockStart();
  pressRepeat(instance->engine.noteRepeat);
  run(3000);
  releaseRepeat(instance->engine.noteRepeat);
  run(100);
  blockStart();
  pressRepeat(instance->engine.noteRepeat);
  // 3100 samples have passed, the last 100 of them released. Carrying on the old count would
  // strike at 5512 instead of at 3100 and 8612.
  EXPECT_EQ(samplesOf(run(kSixteenth + 1)), (std::vector<std::uint32_t>{3100, 3100 + kSixteenth}));
}

TEST_F(NoteRepeat, HeldWithoutPressingStrikesOnceAndKeepsTheLength) {
  // An editor that sets the flag directly still gets one strike per repeat length.
  instance->engine.noteRepeat.repeatActive = true;
  blockStart();
  EXPECT_EQ(samplesOf(run(2 * kSixteenth)), (std::vector<std::uint32_t>{0, kSixteenth}));
}

// Steps of 5512.5 samples start at 0, 5513, 11025, 16538: the repeat strikes on each, never between.
TEST_F(NoteRepeat, RunningTransportStrikesOnTheClocksStepStarts) {
  transportRuns = true;
  blockStart();
  pressRepeat(instance->engine.noteRepeat);
  // A repeat counting its own 5512 samples would drift to 5512, 11024 and 16536, so these
  // positions show that the clock sets the strikes.
  EXPECT_EQ(samplesOf(run(16539)), (std::vector<std::uint32_t>{0, 5513, 11025, 16538}));
}

TEST_F(NoteRepeat, SwungStepsLongerThanTheRepeatLengthStrikeTwice) {
  // The long steps last 7441.875 samples, 1.35 times the base, which leaves room for a second
  // strike: 7441.875 + 5512.5 = 12954.375, struck at 12954. The short steps of 3583.125 end before
  // a base length is over and strike once.
  instance->engine.sequencer.swingAmount = 1.0f;  // steps start at 0, 7442, 14884, 18467, 22050
  transportRuns = true;
  blockStart();
  pressRepeat(instance->engine.noteRepeat);
  // One base length (5512.5) after the exact starts 0 and 7441.875.
  EXPECT_EQ(samplesOf(run(22051)), (std::vector<std::uint32_t>{0, 5513, 7442, 12954, 14884, 18467, 22050}));
}

TEST_F(NoteRepeat, TransportStoppingUnderAHeldRepeatKeepsTheRhythm) {
  transportRuns = true;
  blockStart();
  pressRepeat(instance->engine.noteRepeat);
  run(5513 + 100);  // strikes at 0 and 5513
  transportRuns = false;
  blockStart();
  // The count runs on from the last strike at 5513, not from the stop at 5613, so the next strikes
  // are at 11025 and 16537.
  EXPECT_EQ(samplesOf(run(2 * kSixteenth)), (std::vector<std::uint32_t>{5513 + kSixteenth, 5513 + 2 * kSixteenth}));
}

TEST_F(NoteRepeat, MutedUnsoloedAndUnselectedPadsAreNotStruck) {
  instance->engine.pads[2].mute = true;
  instance->engine.noteRepeat.repeatPads[7] = false;
  blockStart();
  pressRepeat(instance->engine.noteRepeat);
  std::vector<Strike> strikes = run(1);
  ASSERT_EQ(strikes.size(), 1u);
  EXPECT_EQ(strikes[0].pads, (std::vector<int>{0, 1, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15}));

  instance->engine.pads[9].solo = true;
  instance->engine.pads[2].solo = true;  // soloed but muted
  // Covers samples 1 to 5512, so the next strike lands on the last one. Pad 2 shows that mute wins
  // over solo.
  strikes = run(kSixteenth);
  ASSERT_EQ(strikes.size(), 1u);
  EXPECT_EQ(strikes[0].pads, (std::vector<int>{9}));
}

TEST_F(NoteRepeat, TheRepeatLengthFollowsTheStepDivision) {
  struct Case {
    StepDivision division;
    std::uint32_t length;
  };
  // A beat is 22050 samples. Division 2 is half a beat and each higher one halves it again: 3
  // gives 5512.5 and 5 gives 1378.125. The first flag takes two thirds (3675), the second one and
  // a half times (8268.75), and fractions are cut off.
  const Case cases[] = {{{2, false, false}, 11025}, {{3, true, false}, 3675}, {{3, false, true}, 8268},
                        {{5, false, false}, 1378}};
  for (const Case& c : cases) {
    SetUp();
    instance->engine.sequencer.division = c.division;
    blockStart();
    pressRepeat(instance->engine.noteRepeat);
    EXPECT_EQ(samplesOf(run(c.length + 1)), (std::vector<std::uint32_t>{0, c.length}))
        << "division " << c.division.repeatDivision;
  }
}

TEST_F(NoteRepeat, RepeatLengthsOfTenSamplesOrLessDoNotRepeat) {
  instance->engine.mix.hostRate = 1280.0f;  // 1/256 at 120 BPM: exactly 10 samples
  instance->engine.sequencer.division.repeatDivision = 7;
  blockStart();
  pressRepeat(instance->engine.noteRepeat);
  // A length of exactly ten is refused too; otherwise these 100 samples would hold ten strikes.
  EXPECT_TRUE(run(100).empty());
}

TEST(NoteRepeatConcurrency, PressesFromTheEditorThreadReachTheAudioThread) {
  auto instance = std::make_unique<PluginInstance>();
  instance->engine.mix.hostRate = 44100.0f;
  for (PadChannel& pad : instance->engine.pads) {
    pad.sample.left.assign(64, 0.5f);
    pad.sample.right.assign(64, 0.5f);
  }
  std::atomic<bool> done{false};
  std::atomic<int> ticks{0};
  std::thread audio([&] {
    while (!done.load()) {
      startClockBlock(instance->engine, BlockTransport{false, 120.0}, 64);
      for (int n = 0; n < 64; ++n)
        if (instance->engine.noteRepeat.repeatActive) {
          noteRepeatTick(instance->engine);
          ticks.fetch_add(1);
        }
    }
  });
  for (int press = 0; press < 200; ++press) {
    // A press may come and go between two looks of the audio thread at the flag, so no tick is
    // expected for any one of these.
    pressRepeat(instance->engine.noteRepeat);
    std::this_thread::yield();
    releaseRepeat(instance->engine.noteRepeat);
  }
  // The audio side must tick after the last press, however many ticks came before it.
  const int ticksBefore = ticks.load();
  pressRepeat(instance->engine.noteRepeat);
  while (ticks.load() < ticksBefore + 1000) std::this_thread::yield();
  done = true;
  audio.join();
  // The 200 presses of the loop and the last one: presses that got no tick of their own are still
  // accounted for. The field is read after the join because the audio thread works on it until
  // then.
  EXPECT_EQ(instance->engine.noteRepeat.pressesSeen, 201u);
}

}  // namespace
