/*
 * Tests the sidechain, which follows the level of one chosen pad with an envelope and turns it
 * into a ducking gain. The fixture sets pad levels and steps the follower sample by sample, so
 * timing is checked by counting samples against exponential curves, and settled gains against
 * decibel arithmetic. Envelope and gain persist between calls within a test, so later steps depend
 * on earlier ones unless the state is reset. Further tests compare block processing with single
 * steps and change the settings from a second thread while the gain is being computed.
 */
#include "engine/master/sidechain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

namespace {

struct PadBank {
  PadChannel pads[kPadCount];
};

// Each test gets a fresh bank and state. The key source starts at pad 0, so tests that sound pad 0
// need not choose it.
class Sidechain : public ::testing::Test {
 protected:
  std::unique_ptr<PadBank> bank = std::make_unique<PadBank>();
  SidechainState sc;

  // The pad keeps sounding at this level until a test changes it; nothing here decays by itself.
  void sound(int pad, float level) {
    bank->pads[pad].playing.store(true);
    bank->pads[pad].outputLevel = level;
  }
  float step(float rate = 44100.0f) { return sidechainGain(sc, bank->pads, rate); }
  // Returns the gain of the last sample only, and continues from the envelope the previous call
  // left.
  float run(int samples, float rate = 44100.0f) {
    float gain = 1.0f;
    for (int n = 0; n < samples; ++n) gain = step(rate);
    return gain;
  }
};

TEST_F(Sidechain, EngineDefaults) {
  EXPECT_EQ(sc.scSource.load(), 0);
  EXPECT_EQ(sc.scThresholdDb.load(), -18.0f);
  EXPECT_EQ(sc.scRatio.load(), 6.0f);
  EXPECT_EQ(sc.scEnvelope, 0.0f);
  EXPECT_EQ(sc.scGain.load(), 1.0f);
}

// After 88 samples a one-pole follower has covered 1 - exp(-88 / 88.2) of the way, so the envelope
// should be near 0.3156.
TEST_F(Sidechain, AttackFollowsTheKeyWithTwoMilliseconds) {
  sound(0, 0.5f);
  run(88);  // 2 ms at 44100 Hz is 88.2 samples
  EXPECT_NEAR(sc.scEnvelope, 0.5 * (1.0 - std::exp(-88.0 / 88.2)), 1e-5);
}

TEST_F(Sidechain, SilentKeyReleasesWithEightyMillisecondsAndGainReturnsToOne) {
  sound(0, 1.0f);
  EXPECT_LT(run(2000), 0.2f);
  const float start = sc.scEnvelope;
  bank->pads[0].playing.store(false);  // stopped: its last level no longer counts
  // One release constant leaves about 0.368 of the level, or -8.7 dB. That is still above the -18
  // dB threshold, which is why the gain must remain below 1 here.
  run(3528);  // 80 ms
  EXPECT_NEAR(sc.scEnvelope / start, std::exp(-3528.0 / 3528.0), 1e-4);
  EXPECT_LT(sc.scGain.load(), 1.0f);
  // Another second is 12.5 release constants, far below the threshold, so the gain has to be
  // exactly 1 and not merely close.
  EXPECT_EQ(run(44100), 1.0f);
  EXPECT_EQ(sc.scGain.load(), 1.0f);
  EXPECT_LT(sc.scEnvelope, 0.01f);
}

// The level and the expected gain are linear; only the threshold is in decibels.
struct GainCase {
  float level, thresholdDb, ratio;
  double expected;
};

class SidechainSteadyGain : public Sidechain, public ::testing::WithParamInterface<GainCase> {};

// The expected reduction is (1 - 1 / ratio) times the decibels above the threshold. 20000 samples
// are over 200 attack constants, so the envelope has settled and one more step must return the
// gain already stored.
TEST_P(SidechainSteadyGain, SettledGainFollowsThresholdAndRatio) {
  const GainCase c = GetParam();
  sc.scThresholdDb = c.thresholdDb;
  sc.scRatio = c.ratio;
  sound(0, c.level);
  EXPECT_NEAR(run(20000), c.expected, 1e-4 * c.expected);
  EXPECT_EQ(sc.scGain.load(), step());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SidechainSteadyGain,
    ::testing::Values(GainCase{1.0f, -18.0f, 6.0f, 0.177828},          // 10^(-(5/6) 18/20)
                      GainCase{0.5f, -18.0f, 4.0f, 0.355445},          // -6.02 dB, 3/4 of 11.98 dB off
                      GainCase{1.0f, -18.0f, 1.0f, 1.0},               // ratio 1 never ducks
                      GainCase{8.0f, -40.0f, 1.0f, 1.0},
                      GainCase{0.99f, 0.0f, 20.0f, 1.0},               // 0 dB ducks only above full scale
                      GainCase{2.0f, 0.0f, 20.0f, 0.517632},           // 6.02 dB, 19/20 of it off
                      GainCase{0.05f, -18.0f, 6.0f, 1.0},              // -26 dB is below the threshold
                      GainCase{1.0f, -18.0f, 0.0f, 1.0}));              // a damaged ratio counts as 1

// Pad 3 sounds while pad 0 is the key, and pad 0 has a level without playing, so neither may duck
// until the source moves to 3.
TEST_F(Sidechain, OnlyThePlayingKeyPadIsHeard) {
  sound(3, 1.0f);
  bank->pads[0].outputLevel = 1.0f;  // not playing
  EXPECT_EQ(run(1000), 1.0f);
  sc.scSource = 3;
  EXPECT_LT(run(1000), 0.2f);
  for (const int none : {-1, 16, 1000}) {
    sc.scSource = none;
    // Without the reset, the envelope left by pad 3 would still be ducking after 1000 samples,
    // less than a third of the release constant.
    resetSidechain(sc);
    EXPECT_EQ(run(1000), 1.0f) << none;
  }
}

TEST_F(Sidechain, NonFiniteKeyLevelIsSilence) {
  sound(0, std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(run(100), 1.0f);
  EXPECT_EQ(sc.scEnvelope, 0.0f);
  sound(0, std::numeric_limits<float>::infinity());
  EXPECT_EQ(run(100), 1.0f);
  EXPECT_EQ(sc.scEnvelope, 0.0f);
}

// A key that swells, holds, stops and rests, with a damaged level among them.
std::vector<float> keyCourse() {
  std::vector<float> levels;
  // Four ramps of 300 samples climb from 0 to 0.897 and drop back, then 1800 samples are silent.
  // The bad value at 700 falls inside the third ramp.
  for (int i = 0; i < 3000; ++i) levels.push_back(i < 1200 ? 0.9f * static_cast<float>(i % 300) / 300.0f : 0.0f);
  levels[700] = std::numeric_limits<float>::quiet_NaN();
  return levels;
}

// Both sides must agree exactly, not within a tolerance. The pass without a gain buffer shows that
// skipping the gains leaves the envelope and the stored gain unchanged.
TEST_F(Sidechain, ASpanFollowsAsItsStepsDoWithOrWithoutItsGains) {
  const std::vector<float> levels = keyCourse();
  for (const bool withGains : {true, false}) {
    SidechainState steps, span;
    std::vector<float> spanGains(levels.size());
    int differing = 0;
    for (std::size_t first = 0; first < levels.size(); first += 256) {
      // 3000 samples make eleven blocks of 256 and a last one of 184.
      const int frames = static_cast<int>(std::min<std::size_t>(256, levels.size() - first));
      sidechainSpan(span, levels.data() + first, frames, 44100.0f, withGains ? spanGains.data() + first : nullptr);
      for (std::size_t i = first; i < first + static_cast<std::size_t>(frames); ++i) {
        bank->pads[0].playing.store(true);
        bank->pads[0].outputLevel = levels[i];
        const float gain = sidechainGain(steps, bank->pads, 44100.0f);
        differing += withGains && gain != spanGains[i];
      }
      differing += steps.scEnvelope != span.scEnvelope;
      differing += steps.scGain.load() != span.scGain.load();
    }
    EXPECT_EQ(differing, 0) << (withGains ? "with" : "without") << " gains";
    // Equal results would prove little if both sides never ducked, so the gain must at some point
    // fall below 0.5.
    if (withGains) {
      EXPECT_LT(*std::min_element(spanGains.begin(), spanGains.end()), 0.5f) << "the key should duck";
    }
  }
}

// A rate of 0 makes the envelope jump to the level, and at 48000 the same 2 ms take 96 samples. A
// negative rate must still leave the envelope finite.
TEST_F(Sidechain, RateIsUsedAsStored) {
  sound(0, 0.5f);
  run(5, 0.0f);  // no time constant: the envelope is the level
  EXPECT_EQ(sc.scEnvelope, 0.5f);
  resetSidechain(sc);
  run(96, 48000.0f);  // 2 ms at 48 kHz
  EXPECT_NEAR(sc.scEnvelope, 0.5 * (1.0 - std::exp(-1.0)), 1e-5);
  resetSidechain(sc);
  EXPECT_EQ(run(50, -44100.0f), step(-44100.0f));
  EXPECT_TRUE(std::isfinite(sc.scEnvelope));
}

// All three settings differ from their defaults, so a reset that restored the defaults would be
// caught.
TEST_F(Sidechain, ResetKeepsTheSettings) {
  sc.scSource = 5;
  sc.scThresholdDb = -30.0f;
  sc.scRatio = 2.0f;
  sound(5, 1.0f);
  run(500);
  resetSidechain(sc);
  EXPECT_EQ(sc.scEnvelope, 0.0f);
  EXPECT_EQ(sc.scGain.load(), 1.0f);
  EXPECT_EQ(sc.scSource.load(), 5);
  EXPECT_EQ(sc.scThresholdDb.load(), -30.0f);
  EXPECT_EQ(sc.scRatio.load(), 2.0f);
}

// The pads are set up before the editor thread starts and are not touched afterwards; only the
// atomic settings change during the run. Source 2 is a silent pad, so the key also comes and goes.
TEST_F(Sidechain, ConcurrencyEditorChangesKeyAndParametersWhileAudioRuns) {
  sound(0, 1.0f);
  sound(1, 0.3f);
  std::atomic<bool> done{false};
  std::thread editor([&] {
    for (int i = 0; !done.load(); ++i) {
      sc.scSource.store(i % 3, std::memory_order_relaxed);
      sc.scThresholdDb.store(-40.0f + static_cast<float>(i % 41), std::memory_order_relaxed);
      sc.scRatio.store(1.0f + static_cast<float>(i % 20), std::memory_order_relaxed);
      const float shown = sc.scGain.load(std::memory_order_relaxed);
      if (!(shown >= 0.0f && shown <= 1.0f)) ADD_FAILURE() << shown;
    }
  });
  for (int n = 0; n < 200000; ++n) {
    const float gain = step();
    // Written as a negated range so that NaN fails too. Leaving by break still reaches the join
    // below, without which destroying the running thread would end the program.
    if (!(gain > 0.0f && gain <= 1.0f)) {
      ADD_FAILURE() << gain;
      break;
    }
  }
  done = true;
  editor.join();
}

}  // namespace
