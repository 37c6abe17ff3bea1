/*
 * Checks one pad's voice from strike to silence: starting, late starts, choking, pitch, slices,
 * envelope, reading, filter, gain and reset. The fixture builds a plugin instance with default EQ
 * bands; a test then writes a sample and settings into a pad, strikes it through triggerPad and
 * renders one sample at a time. Expected values are worked out from constant or simple samples,
 * and the voice's fields are read directly where the output alone can't tell. Settings are mostly
 * made before the strike, since several of them are latched when the voice starts.
 */
#include "engine/voice/voice.h"
#include "engine/voice/voice_steps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "host/plugin_instance.h"

namespace {

constexpr float kRate = 44100.0f;

class VoiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    instance = std::make_unique<PluginInstance>();
    for (PadChannel& pad : instance->engine.pads) {
      installDefaultEqBands(pad.eq, kRate);
      resetVoice(pad, kRate);
    }
  }

  PadChannel& pad(int k) { return instance->engine.pads[k]; }

  // Both channels get the same frames. A sampleRate of 0 plays at the engine's rate, one frame per
  // sample at pitch 0. The copy to the left has to come before the move that empties frames.
  void giveSample(int k, std::vector<float> frames, int sampleRate = 0) {
    PadSample& s = pad(k).sample;
    s.left = frames;
    s.right = std::move(frames);
    s.sampleRate = sampleRate;
  }
  void giveConstant(int k, std::size_t frames, float value = 0.5f) {
    giveSample(k, std::vector<float>(frames, value));
  }
  // A steady voice: instant attack, full sustain, no filter.
  void makeSteady(int k) {
    // About four samples long, so tests that need the full level render some twenty samples first.
    pad(k).attack = 0.0001f;
    pad(k).sustain = 1.0f;
    // 88200 samples, so in these tests the end of the sample usually comes before the gate.
    pad(k).gate = 2.0f;
    pad(k).filterMode = FilterOff;
  }

  void strike(int k, float velocity = 1.0f, float late = 0.0f, double samplesPerStep = 0.0, float gate = 1.0f,
              int slice = 0, bool reverse = false) {
    triggerPad(instance->engine, k, VoiceStart{velocity, kRate, slice, reverse, 0.0f, 0.0f, 0.0f, 0.0f, gate, 0.0f}, late, samplesPerStep);
  }

  // Starts from zero because renderVoice adds to l and r, so the result is this pad's share alone.
  std::pair<float, float> render(int k, float duckGain = 1.0f) {
    float l = 0.0f, r = 0.0f;
    renderVoice(pad(k), l, r, duckGain);
    return {l, r};
  }
  void renderFor(int k, int samples) {
    for (int i = 0; i < samples; ++i) render(k);
  }

  std::unique_ptr<PluginInstance> instance;
};

// Pad 1 gets the same hit from silence and acts as the control. Subtracting it removes the new
// voice and leaves just the fade of the old value.
TEST_F(VoiceTest, RetriggerOfASoundingVoiceFadesTheOldValueOver32Samples) {
  for (int k : {0, 1}) {
    giveConstant(k, 20000);
    makeSteady(k);
  }
  strike(0);
  renderFor(0, 1000);
  const float old = pad(0).lastOutL;
  ASSERT_GT(old, 0.4f);
  strike(0);
  strike(1);  // the same hit on a silent pad: no fade
  EXPECT_EQ(pad(0).fadeCount, 32);
  EXPECT_EQ(pad(1).fadeCount, 0);
  EXPECT_EQ(pad(0).envLevel, 0.0f);  // the envelope restarts from zero
  for (int i = 0; i < 40; ++i) {
    const float retriggered = render(0).first;
    const float fresh = render(1).first;
    // The fade falls in a straight line: all of old at i = 0, half at 16, 1/32 at 31 and nothing
    // from 32 on.
    const float fade = i < 32 ? (32.0f - static_cast<float>(i)) / 32.0f * old : 0.0f;
    ASSERT_NEAR(retriggered - fresh, fade, 1e-6f) << i;
  }
}

TEST_F(VoiceTest, RetriggerAfterTheVoiceEndedAddsNoFade) {
  giveConstant(0, 100);
  makeSteady(0);
  strike(0);
  // The 100 frames run out before 200 samples are rendered, so the second strike meets a stopped
  // voice.
  renderFor(0, 200);
  ASSERT_FALSE(pad(0).playing);
  strike(0);
  EXPECT_EQ(pad(0).fadeCount, 0);
}

TEST_F(VoiceTest, ChokeSendsTheGroupIntoItsReleaseAndGroupZeroNeverChokes) {
  for (int k : {2, 3, 4, 5}) {
    giveConstant(k, 40000);
    makeSteady(k);
    pad(k).release = 0.05f;
  }
  // Pads 4 and 5 stay in group 0, so the later strike on 5 shows that two pads sharing 0 don't
  // choke each other.
  pad(2).chokeGroup = pad(3).chokeGroup = 3;
  strike(2);
  strike(4);
  renderFor(2, 500);
  renderFor(4, 500);
  const float before = pad(2).envLevel;
  strike(3);
  strike(5);  // group 0
  EXPECT_EQ(pad(2).envStage, EnvRelease);
  EXPECT_EQ(pad(2).envCounter, 0u);
  // Choking changes the stage and its counter, not the level; a jump here would be heard as a
  // click.
  EXPECT_EQ(pad(2).envLevel, before);
  EXPECT_TRUE(pad(2).playing);
  EXPECT_EQ(pad(4).envStage, EnvSustain);
  // A release, not a cut: the level falls over the release time.
  const float first = render(2).first;
  EXPECT_GT(first, 0.3f);
  int sounding = 1;
  while (pad(2).playing && sounding < 10000) {
    render(2);
    ++sounding;
  }
  EXPECT_GT(sounding, 100);
  // The release is 0.05 * 44100 = 2205 samples at most, with one more for the sample on which the
  // voice stops.
  EXPECT_LE(sounding, static_cast<int>(0.05f * kRate) + 1);
}

// A strike that can't start its own voice must still silence the group. Pad 7 has a sample but is
// muted, and pad 8 has none.
TEST_F(VoiceTest, AMutedOrEmptyPadStillChokesItsGroup) {
  giveConstant(6, 40000);
  makeSteady(6);
  pad(6).chokeGroup = pad(7).chokeGroup = pad(8).chokeGroup = 2;
  pad(7).mute = true;
  giveConstant(7, 40000);
  strike(6);
  renderFor(6, 100);
  strike(7);
  EXPECT_EQ(pad(6).envStage, EnvRelease);
  EXPECT_FALSE(pad(7).playing);
  strike(6);
  renderFor(6, 100);
  strike(8);  // no sample at all
  EXPECT_EQ(pad(6).envStage, EnvRelease);
}

TEST_F(VoiceTest, LateTriggerStartsThreeQuartersOfItsFractionOfAStepLater) {
  giveConstant(0, 20000);
  makeSteady(0);
  strike(0, 1.0f, 0.5f, 6000.0);
  EXPECT_TRUE(pad(0).pendingTrigger);
  // 0.75 * 0.5 * 6000 = 2250, so samples 0 to 2249 are silent.
  EXPECT_EQ(pad(0).pendingDelay, 2250);
  EXPECT_FALSE(pad(0).playing);
  for (int i = 0; i < 2250; ++i) ASSERT_EQ(render(0).first, 0.0f) << i;
  EXPECT_GT(render(0).first, 0.0f);  // sample 2250 sounds
  EXPECT_TRUE(pad(0).playing);
  EXPECT_FALSE(pad(0).pendingTrigger);
}

// The first two cases start at once because of the fraction, the last two because of the step:
// half of a 10-sample step would be a delay of just 3.75 samples.
TEST_F(VoiceTest, LateAtOrBelowTheThresholdsStartsAtOnce) {
  struct Case {
    float late;
    double samplesPerStep;
  } cases[] = {{0.005f, 6000.0}, {0.0f, 6000.0}, {0.5f, 10.0}, {0.5f, 0.0}};
  for (const Case& c : cases) {
    giveConstant(0, 20000);
    // Drops the voice of the previous case, which would otherwise make the playing check pass by
    // itself.
    resetVoice(pad(0), kRate);
    strike(0, 1.0f, c.late, c.samplesPerStep);
    EXPECT_TRUE(pad(0).playing) << c.late << " " << c.samplesPerStep;
    EXPECT_FALSE(pad(0).pendingTrigger);
  }
}

TEST_F(VoiceTest, PendingTriggerLetsTheEarlierHitSoundAndIsCancelledByANewSample) {
  giveConstant(0, 20000);
  makeSteady(0);
  strike(0);
  renderFor(0, 100);
  strike(0, 1.0f, 0.5f, 6000.0);
  EXPECT_GT(render(0).first, 0.4f);  // the earlier voice keeps sounding
  // One changed generation has to stop the sounding voice and drop the pending start, because both
  // belong to the old sample.
  pad(0).sampleGeneration.fetch_add(2);
  render(0);
  EXPECT_FALSE(pad(0).pendingTrigger);
  EXPECT_FALSE(pad(0).playing);
}

// The rate is 2^(semitones / 12) times sampleRate / 44100, where the semitones add pad pitch, fine
// / 100 and the strike's pitch. Fine -100 with pitch 7 makes 6 semitones, hence 2^0.5. The last
// case, at -125 semitones, is held at the lower limit of 0.01.
TEST_F(VoiceTest, PlayRateCombinesPitchAndTheSamplesOwnRate) {
  struct Case {
    int padPitch;
    float fine;
    float pitchArg;
    int sampleRate;
    double expected;
  } cases[] = {
      {12, 0.0f, 0.0f, 22050, 1.0},  {0, 0.0f, 0.0f, 0, 1.0},    {-12, 0.0f, 0.0f, 44100, 0.5},
      {0, -100.0f, 7.0f, 0, std::exp2(0.5)}, {0, 0.0f, 0.0f, 88200, 2.0}, {-24, -100.0f, -100.0f, 0, 0.01},
  };
  for (const Case& c : cases) {
    giveSample(0, std::vector<float>(1000, 0.1f), c.sampleRate);
    pad(0).pitch = c.padPitch;
    pad(0).fine = c.fine;
    triggerPad(instance->engine, 0, VoiceStart{1.0f, kRate, 0, false, c.pitchArg, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f}, 0.0f, 0.0);
    EXPECT_DOUBLE_EQ(pad(0).playRate, c.expected) << c.padPitch << " " << c.sampleRate;
  }
}

TEST_F(VoiceTest, ZeroSustainEndsAfterTheDecayEvenWithALongGate) {
  giveConstant(0, 200000);
  // A gate of about 88600 samples, so the end seen below can only come from the decay reaching a
  // sustain of zero.
  pad(0).gate = 2.01f;
  pad(0).decay = 0.05f;
  pad(0).sustain = 0.0f;
  strike(0);
  int sounding = 0;
  while (pad(0).playing && sounding < 200000) {
    render(0);
    ++sounding;
  }
  EXPECT_EQ(pad(0).envStage, EnvOff);
  // Attack and decay make 0.051 * 44100, about 2249 samples; the 2 allows for rounding at the
  // stage changes.
  EXPECT_LE(sounding, static_cast<int>((0.001f + 0.05f) * kRate) + 2);
  EXPECT_LT(static_cast<std::uint32_t>(sounding), pad(0).gateLength);
}

TEST_F(VoiceTest, GateMultiplierIsClampedAndTheReleaseStartsAtTheGateLength) {
  giveConstant(0, 100000);
  makeSteady(0);
  pad(0).gate = 0.5f;
  struct Case {
    float multiplier;
    std::uint32_t expected;
  } cases[] = {{3.0f, 44100u}, {2.0f, 44100u}, {1.0f, 22050u}, {0.01f, 1102u}};
  for (const Case& c : cases) {
    strike(0, 1.0f, 0.0f, 0.0, c.multiplier);
    EXPECT_EQ(pad(0).gateLength, c.expected) << c.multiplier;
  }
  strike(0, 1.0f, 0.0f, 0.0, 0.01f);
  // After 1101 samples the voice still sustains; the next one completes the gate and begins the
  // release.
  renderFor(0, 1101);
  EXPECT_EQ(pad(0).envStage, EnvSustain);
  render(0);
  EXPECT_EQ(pad(0).envStage, EnvRelease);
}

TEST_F(VoiceTest, SliceRegionsWithTheirFallbacks) {
  giveConstant(0, 4000);
  PadSample& s = pad(0).sample;
  s.isLoop = true;
  s.sliceCount = 3;
  s.slices[0] = {1000, 500};   // end not after start: to the end of the sample
  s.slices[1] = {200, 9000};   // end past the sample
  // A start past the end is held at the last frame, 3999, so the region keeps one frame and isn't
  // empty.
  s.slices[2] = {5000, 6000};  // start past the sample
  struct Case {
    int slice;
    std::uint32_t start, end;
  } cases[] = {{0, 1000, 4000}, {1, 200, 4000}, {2, 3999, 4000}, {3, 0, 4000}, {-1, 0, 4000}};
  for (const Case& c : cases) {
    strike(0, 1.0f, 0.0f, 0.0, 1.0f, c.slice);
    EXPECT_EQ(pad(0).regionStart, c.start) << c.slice;
    EXPECT_EQ(pad(0).regionEnd, c.end) << c.slice;
    EXPECT_EQ(pad(0).playPos, static_cast<double>(c.start));
  }
  // Slice 1 ends at the sample's 4000 frames, so reverse playback starts on 3999, the last frame
  // inside the region.
  strike(0, 1.0f, 0.0f, 0.0, 1.0f, 1, true);
  EXPECT_EQ(pad(0).playPos, 3999.0);
  // Without the loop flag the slice index is ignored, and the region starts at 0 instead of 200.
  s.isLoop = false;
  strike(0, 1.0f, 0.0f, 0.0, 1.0f, 1);
  EXPECT_EQ(pad(0).regionStart, 0u);
}

TEST_F(VoiceTest, ForwardStopsTwoFramesBeforeTheEndAndReverseAtTheRegionStart) {
  // The constant is non-zero, so the first zero output marks the stopped voice and the loops below
  // count samples exactly.
  giveConstant(0, 100);
  makeSteady(0);
  strike(0);
  int outputs = 0;
  while (render(0).first != 0.0f) ++outputs;
  EXPECT_EQ(outputs, 98);  // positions 0..97; the stop at n - 2 still outputs its sample
  strike(0, 1.0f, 0.0f, 0.0, 1.0f, 0, true);
  outputs = 0;
  while (render(0).first != 0.0f) ++outputs;
  EXPECT_EQ(outputs, 100);  // 99 down to 0
}

TEST_F(VoiceTest, ReadIsCatmullRomAndReversePlaysBackwards) {
  std::vector<float> frames(400, 0.0f);
  for (std::size_t i = 0; i < frames.size(); ++i) frames[i] = std::sin(static_cast<float>(i) * 0.37f) * 0.8f;
  giveSample(0, frames);
  makeSteady(0);
  pad(0).pitch = -12;  // half speed: every other output lies halfway between frames
  strike(0);
  // Skips the attack, so that the outputs compared below are at full level.
  renderFor(0, 20);
  for (int k = 20; k < 200; ++k) {
    const float out = render(0).first;
    // Output k reads position k / 2. For k = 20 that is frame 10 itself; for k = 21 it is halfway
    // between 10 and 11, where Catmull-Rom weighs frames 9 to 12 by -1, 9, 9 and -1 sixteenths.
    const int i = k / 2;
    const float expected =
        k % 2 ? (-frames[i - 1] + 9.0f * frames[i] + 9.0f * frames[i + 1] - frames[i + 2]) / 16.0f : frames[i];
    ASSERT_NEAR(out, expected, 1e-5f) << k;
  }
  pad(0).pitch = 0;
  resetVoice(pad(0), kRate);  // no declick from the forward voice
  strike(0, 1.0f, 0.0f, 0.0, 1.0f, 0, true);
  renderFor(0, 10);
  for (int k = 10; k < 100; ++k) ASSERT_NEAR(render(0).first, frames[399 - k], 1e-6f) << k;
}

TEST_F(VoiceTest, FilterOffLeavesStatesAloneAndModeChangesWaitForTheNextHit) {
  for (int k : {0, 1}) {
    giveSample(k, std::vector<float>(20000, 0.3f));
    makeSteady(k);
    pad(k).filterMode = FilterLowPass;
    pad(k).cutoff = 500.0f;
  }
  pad(0).filterMode = FilterOff;
  strike(0);
  // Written after the strike, so that just the rendering below could disturb them.
  pad(0).filter.ic1L = 0.125f;
  pad(0).filter.ic2R = -0.25f;
  renderFor(0, 50);
  EXPECT_EQ(pad(0).filter.ic1L, 0.125f);
  EXPECT_EQ(pad(0).filter.ic2R, -0.25f);
  EXPECT_NEAR(render(0).first, 0.3f, 1e-6f);

  strike(1);
  renderFor(1, 30);
  const StateVariableFilter before = pad(1).filter;
  pad(1).filterMode = FilterHighPass;
  pad(1).cutoff = 5000.0f;
  render(1);
  EXPECT_EQ(pad(1).filterModeLatched, FilterLowPass);
  // The coefficient stays put although the cutoff went from 500 to 5000 Hz: mode and cutoff are
  // both taken at the strike.
  EXPECT_EQ(pad(1).filter.g, before.g);
  strike(1);
  EXPECT_EQ(pad(1).filterModeLatched, FilterHighPass);
}

TEST_F(VoiceTest, NonFiniteFilterOutputResetsTheFilterForOneSilentSample) {
  giveConstant(0, 20000);
  makeSteady(0);
  pad(0).filterMode = FilterLowPass;
  strike(0);
  renderFor(0, 20);
  // One bad state on the left must clear the right channel's states too, and cost one silent
  // sample, not the voice.
  pad(0).filter.ic1L = std::numeric_limits<float>::infinity();
  EXPECT_EQ(render(0).first, 0.0f);
  EXPECT_EQ(pad(0).filter.ic1L, 0.0f);
  EXPECT_EQ(pad(0).filter.ic2R, 0.0f);
  EXPECT_TRUE(pad(0).playing);
  pad(0).playPos = std::numeric_limits<double>::quiet_NaN();
  render(0);
  EXPECT_EQ(pad(0).playPos, 1.0);  // read from 0, then advanced
}

TEST_F(VoiceTest, MuteRefusesNewStartsButLetsASoundingVoiceRingOn) {
  giveConstant(0, 20000);
  makeSteady(0);
  strike(0);
  renderFor(0, 100);
  pad(0).mute = true;
  EXPECT_GT(render(0).first, 0.4f);
  // A restart would set this counter back, so finding it unchanged shows that neither call below
  // began a new voice.
  const std::uint32_t counter = pad(0).gateCounter;
  strike(0);
  // Calls startVoice directly to show that it refuses a muted pad by itself, not only when reached
  // through triggerPad.
  startVoice(pad(0), VoiceStart{1.0f, kRate, 0, false, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f});
  EXPECT_EQ(pad(0).gateCounter, counter);  // not restarted
  EXPECT_GT(render(0).first, 0.4f);
  resetVoice(pad(0), kRate);
  strike(0);
  EXPECT_FALSE(pad(0).playing);
}

TEST_F(VoiceTest, EditingOrAReplacedSampleStopsTheVoice) {
  giveConstant(0, 20000);
  makeSteady(0);
  strike(0);
  renderFor(0, 10);
  pad(0).editing.store(true);
  EXPECT_EQ(render(0).first, 0.0f);
  EXPECT_FALSE(pad(0).playing);
  strike(0);
  EXPECT_FALSE(pad(0).playing);  // busy pads ignore strikes
  pad(0).editing.store(false);
  strike(0);
  renderFor(0, 10);
  // The voice compares the generation with the one it started on, so a change in the count is
  // enough to stop it.
  pad(0).sampleGeneration.fetch_add(1);
  EXPECT_EQ(render(0).first, 0.0f);
  EXPECT_FALSE(pad(0).playing);
  EXPECT_EQ(pad(0).outputLevel, 0.0f);

  giveConstant(1, 3);  // too short to ever sound
  strike(1);
  EXPECT_EQ(render(1).first, 0.0f);
  EXPECT_FALSE(pad(1).playing);
}

// The pans are added and held to -1..1, then cut one side: 0.5 halves the left, and -0.25 - 1
// silences the right. Ducking multiplies by 1 - duck * (1 - duckGain), so 0.5 and 0.25 give 0.625,
// and with volume 0.5 the result is 0.3125.
TEST_F(VoiceTest, GainPanDuckAndOutputLevel) {
  struct Case {
    float pan, panArg, duck, duckGain;
    float expectedL, expectedR;
  } cases[] = {
      {0.0f, 0.0f, 0.0f, 0.2f, 0.5f, 0.5f},   {0.5f, 0.0f, 0.0f, 1.0f, 0.25f, 0.5f},
      {-0.25f, -1.0f, 0.0f, 1.0f, 0.5f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.25f, 0.125f, 0.125f},
      {0.0f, 0.0f, 0.5f, 0.25f, 0.3125f, 0.3125f},
  };
  for (const Case& c : cases) {
    giveConstant(0, 20000, 1.0f);
    makeSteady(0);
    pad(0).volume = 0.5f;
    pad(0).pan = c.pan;
    pad(0).duck = c.duck;
    // Stops the voice of the previous case, so volume and pan snap to the new values at the start
    // instead of gliding from the old ones.
    resetVoice(pad(0), kRate);
    triggerPad(instance->engine, 0, VoiceStart{1.0f, kRate, 0, false, 0.0f, 0.0f, 0.0f, c.panArg, 1.0f, 0.3f}, 0.0f, 0.0);
    for (int i = 0; i < 20; ++i) render(0, c.duckGain);
    const auto [l, r] = render(0, c.duckGain);
    EXPECT_NEAR(l, c.expectedL, 1e-6f) << c.pan << " " << c.duck;
    EXPECT_NEAR(r, c.expectedR, 1e-6f) << c.pan << " " << c.duck;
    EXPECT_FLOAT_EQ(pad(0).outputLevel, std::fmax(c.expectedL, c.expectedR));
    EXPECT_EQ(pad(0).sendAmount, 0.3f);
  }
}

TEST_F(VoiceTest, VolumeGlidesFromTheSoundingValueAndSnapsWhenIdle) {
  giveConstant(0, 100000, 1.0f);
  makeSteady(0);
  strike(0);
  renderFor(0, 20);
  pad(0).volume = 0.5f;
  render(0);
  // One step covers smoothCoef of the way from 1.0 to 0.5. At 44100 Hz the 5 ms time constant
  // makes that about 0.0045.
  EXPECT_NEAR(pad(0).smoothedVol, 1.0f - 0.5f * pad(0).smoothCoef, 1e-6f);
  EXPECT_NEAR(pad(0).smoothCoef, 1.0f - std::exp(-1.0f / (0.005f * kRate)), 1e-7f);
  renderFor(0, 5000);
  EXPECT_NEAR(pad(0).smoothedVol, 0.5f, 2e-5f);  // a float one-pole settles within a few ulps / coef
  // An idle voice has no sound to protect, so the next volume is taken at once, without a glide.
  resetVoice(pad(0), kRate);
  pad(0).volume = 1.2f;
  render(0);
  EXPECT_EQ(pad(0).smoothedVol, 1.2f);
}

TEST_F(VoiceTest, ResetStopsEverythingAndStrikesOutsideThePadsAreIgnored) {
  giveConstant(0, 20000);
  makeSteady(0);
  strike(0);
  renderFor(0, 100);
  // Leaves a sounding voice with a late start pending, so that the reset has both to clear.
  strike(0, 1.0f, 0.5f, 6000.0);
  // A different rate shows that the reset also works out the smoothing coefficient anew.
  resetVoice(pad(0), 96000.0f);
  EXPECT_FALSE(pad(0).playing);
  EXPECT_FALSE(pad(0).pendingTrigger);
  EXPECT_EQ(pad(0).envStage, EnvOff);
  EXPECT_EQ(pad(0).lastOutL, 0.0f);
  EXPECT_EQ(pad(0).outputLevel, 0.0f);
  EXPECT_EQ(pad(0).fadeCount, 0);
  EXPECT_NEAR(pad(0).smoothCoef, 1.0f - std::exp(-1.0f / (0.005f * 96000.0f)), 1e-7f);

  // Strikes on pads 16 and -1 must leave this count alone, while one on a valid pad clears it even
  // when muted.
  instance->engine.mix.idleBlocks = 40;
  strike(16);
  strike(-1);
  EXPECT_EQ(instance->engine.mix.idleBlocks, 40);
  pad(3).mute = true;
  strike(3);
  EXPECT_EQ(instance->engine.mix.idleBlocks, 0);
  // The velocity of the last hit outlives the reset, and the ignored strikes don't change it.
  EXPECT_EQ(pad(0).lastHitVelocity.load(), 1.0f);
}

}  // namespace
