/*
 * Checks how the delay's characters sound, at two depths. Single stages and models are called
 * directly with their own memory and tuning, while other tests play a complete send delay and
 * measure what comes back. Impulses show when energy arrives, and sines show how loud one
 * frequency is. Several tests run another type or tone through the same steps as a control, so
 * that a pass cannot come from the measurement itself.
 */
#include "engine/delay/delay_characters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "delay_test_rig.h"

namespace {

constexpr double kTwoPi = 6.28318530717958647692;

double db(double ratio) { return 20.0 * std::log10(ratio); }

// An impulse comes out at once as g, then as 1 - g² after 149 samples, and each further trip
// multiplies it by -g. With g = 0.5 that is 0.5, 0.75, -0.375 and so on. The squares sum to 0.25 +
// 0.5625 / (1 - 0.25) = 1, and 24 trips leave a negligible tail.
TEST(DelayDiffuser, SchroederAllpassImpulseResponse) {
  Diffuser<149> diffuser;
  const float g = 0.5f;
  std::vector<float> y(149 * 24);
  for (int n = 0; n < 149 * 24; ++n) y[n] = allpass(diffuser, n == 0 ? 1.0f : 0.0f, g);
  EXPECT_FLOAT_EQ(y[0], g);
  EXPECT_FLOAT_EQ(y[149], 1.0f - g * g);
  EXPECT_FLOAT_EQ(y[298], -g * (1.0f - g * g));
  EXPECT_EQ(y[1], 0.0f);
  double total = 0.0;
  for (float v : y) total += static_cast<double>(v) * v;
  EXPECT_NEAR(total, 1.0, 1e-3);  // an allpass keeps the energy
}

TEST(BbdCharacter, AntiAliasFrequencyFollowsTimeAndTone) {
  const struct {
    float ms, tone, hz;
  } cases[] = {
      {2000.0f, 0.5f, 1239.1f},                                                    // 2000/450 limited to 3.5
      {450.0f, 1.0f, 4000.0f},  {450.0f, 0.0f, 1125.0f}, {10.0f, 0.5f, 10500.0f},  // upper limit
      {2500.0f, 0.0f, 700.0f},                                                     // lower limit
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(bbdAntiAliasHz(c.ms, c.tone), c.hz, 0.5) << c.ms << " ms, tone " << c.tone;
  }
}

TEST(BbdCharacter, HalfNoteAtSixtyBpmTunesAButterworthAt1239Hz) {
  auto delay = makeDelay();
  delay->delayNote = 5;
  float l = 0.0f, r = 0.0f;
  // One silent sample is enough here: the first call takes the target time without gliding and
  // tunes the filter for it. Two beats at 60 BPM are 2000 ms.
  delayProcess(*delay, 0.0f, 0.0f, kRigRate, 60.0, l, r);
  EXPECT_FLOAT_EQ(delay->delayMs, 2000.0f);
  const BbdTuning& bbd = delay->characters.tuning.bbd;
  EXPECT_NEAR(bbd.tunedHz, 1239.1f, 0.5f);
  // The two stages together are 3 dB down at fc and fall at 24 dB per octave beyond.
  const auto power = [&](double hz) {
    // The stages run in series, so their power responses multiply.
    return biquadPowerResponse(bbd.lowPass1, hz, kRigRate) * biquadPowerResponse(bbd.lowPass2, hz, kRigRate);
  };
  EXPECT_NEAR(10.0 * std::log10(power(bbd.tunedHz)), -3.01, 0.05);
  // A fourth-order Butterworth passes 1 / (1 + 4^8) of the power at four times its cutoff, which
  // is -48.2 dB. The tolerance is wide because a digital filter bends away from the analogue curve
  // higher up.
  EXPECT_NEAR(10.0 * std::log10(power(4.0 * bbd.tunedHz)), -48.2, 1.5);
  EXPECT_NEAR(10.0 * std::log10(power(100.0)), 0.0, 0.01);
}

// The expected gains lie on 0.54 x (tone - 0.15): tone 1 gives 0.459 and tone 0.5 gives 0.189.
// Results under 0.01 become exactly 0, which covers the negative result at tone 0.1 too.
TEST(DigitalCharacter, DiffusionGainsFollowTone) {
  EXPECT_NEAR(digitalDiffuserGain(1.0f), 0.4590f, 1e-4f);
  EXPECT_NEAR(0.88f * digitalDiffuserGain(1.0f), 0.4039f, 1e-4f);
  EXPECT_EQ(digitalDiffuserGain(0.1f), 0.0f);
  EXPECT_EQ(digitalDiffuserGain(0.16f), 0.0f);  // 0.0054 is below 0.01
  EXPECT_NEAR(digitalDiffuserGain(0.5f), 0.189f, 1e-4f);

  // An impulse through the model: diffused repeats ring at the first diffuser's 149 samples.
  for (float tone : {0.1f, 1.0f}) {
    // Fresh memory for each tone, or the second run would still hold the first impulse.
    CharacterMemory memory;
    std::vector<float> y(600);
    for (int n = 0; n < 600; ++n) {
      const float x = n == 0 ? 0.2f : 0.0f;
      const CharacterInput in{x,      x, 1000.0, 1000.0, 0.0, tone, 0.12f, kRigRate, dcBlock16Coefficient(kRigRate),
                              nullptr};
      y[n] = processDigital(memory.digital, memory.outputDc, in).wetL;
    }
    const double ring = std::fabs(y[149]) + std::fabs(y[150]);
    if (tone < 0.15f) {
      EXPECT_LT(ring, 1e-3) << "tone " << tone;
    } else {
      EXPECT_GT(ring, 0.02) << "tone " << tone;
    }
  }
}

// Sine amplitudes of the feedback and wet pairs of the tape model.
struct TapePairs {
  double feedback, wet;
};

// Feeds a quiet sine to the tape model alone and measures both output pairs over the second half
// second, after the filters have settled. That window holds whole cycles of the tested frequencies
// (35 at 70 Hz), so the level reading is not smeared. Tuning for the rate comes before tuning for
// the tone.
TapePairs tapeLevels(double hz, float tone) {
  CharacterTuning tuning;
  tuneCharactersForRate(tuning, kRigRate);
  tuneCharactersForTone(tuning, tone, kRigRate);
  CharacterMemory memory;
  const int frames = 44100;
  std::vector<float> fb(frames), wet(frames);
  for (int n = 0; n < frames; ++n) {
    const float x = static_cast<float>(0.05 * std::sin(kTwoPi * hz * n / kRigRate));
    const CharacterInput in{x, x, 1000.0, 1000.0, 0.0, tone, 0.12f, kRigRate, dcBlock16Coefficient(kRigRate), nullptr};
    const CharacterOutput out = processTape(memory.tape, tuning.tape, memory.outputDc, in);
    fb[n] = out.fbL;
    wet[n] = out.wetL;
  }
  return {toneLevel(fb, 22050, frames, hz), toneLevel(wet, 22050, frames, hz)};
}

TEST(TapeCharacter, HeadBumpOnlyInTheWetToneFilterOnlyInTheRepeats) {
  // At 70 Hz the wet pair has the +3.2 dB bump; the repeats lose a little to the 42 Hz low cut.
  const TapePairs low = tapeLevels(70.0, 0.5f);
  // Dividing one pair by the other cancels whatever both share. The 0.53 dB is the loss of a
  // second-order 42 Hz low cut at 70 Hz: 10 log10(1 + 0.6^4).
  EXPECT_NEAR(db(low.wet / low.feedback), 3.2 + 0.53, 0.3);
  const TapePairs mid = tapeLevels(2000.0, 0.5f);
  EXPECT_NEAR(db(mid.wet / mid.feedback), 0.0, 0.3);
  // With tone 0 only the repeats pass the 4200 Hz low-pass.
  const TapePairs high = tapeLevels(12000.0, 0.0f);
  EXPECT_GT(db(high.wet / high.feedback), 15.0);
}

TEST(OilCanCharacter, GoldenRatioTapsArriveBeforeTheMainRepeat) {
  const double d = 16537.5;
  for (int type : {kDelayOilCan, kDelayDigital}) {
    auto delay = makeDelay();
    delay->delayType = type;
    delay->feedback = 0.0f;
    delay->pingPong = false;
    delay->delayReturn = 1.0f;
    // Without feedback or ping-pong, anything ahead of the main repeat at 16537.5 must be an extra
    // tap. The window spans 5717 to 7217, around 0.382 x 16537.5 = 6317, and the digital type must
    // be silent there.
    const StereoTake take = runDelay(*delay, 17000, impulseSend(0.5f, 0.5f));
    const int early = static_cast<int>(0.382 * d);
    const double earlyEnergy = energy(take.left, early - 600, early + 900);
    if (type == kDelayOilCan) {
      EXPECT_GT(earlyEnergy, 1e-4);
    } else {
      EXPECT_LT(earlyEnergy, 1e-12);
    }
  }
}

// A sine through the delay with no feedback: what comes back besides the sine itself.
struct ShiftedTones {
  double dry, octave, fifth, between;
};

// The shifter's grains spread a shifted tone over lines a grain rate apart, so levels are taken over a band.
double bandLevel(const std::vector<float>& x, int from, int to, double centreHz) {
  double power = 0.0;
  for (double hz = centreHz - 25.0; hz <= centreHz + 25.0; hz += 1.0) {
    const double a = toneLevel(x, from, to, hz);
    power += a * a;
  }
  return std::sqrt(power);
}

ShiftedTones shiftedTones(int type) {
  auto delay = makeDelay();
  delay->delayType = type;
  delay->delayNote = 1;  // 5512.5 samples
  delay->feedback = 0.0f;
  delay->pingPong = false;
  delay->delayReturn = 1.0f;
  const double hz = 440.0;
  const StereoTake take = runDelay(*delay, 66150, [&](int n, float& l, float& r) {
    l = r = static_cast<float>(0.2 * std::sin(kTwoPi * hz * n / kRigRate));
  });
  // The start is four delay times in, so the repeat and the shifter have settled.
  const int from = 22050, to = 66150;  // one second: bins 1 Hz apart
  // 1.4983 is 2^(7/12), a tempered fifth. The bands of 440, 550, 659 and 880 Hz, each 25 Hz to
  // either side, do not overlap; 550 Hz holds no expected tone and serves as the noise floor.
  return {bandLevel(take.left, from, to, hz), bandLevel(take.left, from, to, 2.0 * hz),
          bandLevel(take.left, from, to, 1.4983 * hz), bandLevel(take.left, from, to, 1.25 * hz)};
}

TEST(ShimmerCharacter, AddsAnOctaveAndAFifth) {
  const ShiftedTones shimmer = shiftedTones(kDelayShimmer);
  const ShiftedTones digital = shiftedTones(kDelayDigital);
  EXPECT_GT(shimmer.dry, 0.01);
  EXPECT_GT(db(shimmer.octave / shimmer.between), 20.0);
  EXPECT_GT(db(shimmer.fifth / shimmer.between), 20.0);
  EXPECT_GT(db(shimmer.octave / shimmer.dry), -20.0);
  EXPECT_GT(db(shimmer.fifth / shimmer.dry), -20.0);
  // The digital type is the control: its octave would be plain second-harmonic distortion, so this
  // shows that the added voices come from the shimmer.
  EXPECT_LT(db(digital.octave / digital.dry), -30.0);
  EXPECT_LT(db(digital.fifth / digital.dry), -30.0);
}

TEST(ShimmerCharacter, ResetRestoresTheHeadPhases) {
  auto delay = makeDelay();
  delay->delayType = kDelayShimmer;
  // Moves the heads and fills the ring first, so the values below can't be mere leftovers of
  // creation.
  runDelay(*delay, 1000, [](int, float& l, float& r) { l = r = 0.1f; });
  delayClear(*delay);
  const ShimmerMemory& m = delay->characters.memory.shimmer;
  EXPECT_EQ(m.octA, 0.0);
  // The two heads of a voice start a quarter apart, and the fifth's pair sits an eighth after the
  // octave's. These fractions are exact in binary, so exact comparison works.
  EXPECT_EQ(m.octB, 0.25);
  EXPECT_EQ(m.fifthA, 0.125);
  EXPECT_EQ(m.fifthB, 0.375);
  EXPECT_EQ(m.writeIndex, 0);
  double ring = 0.0;
  for (float v : m.ringL) ring += std::fabs(v);
  EXPECT_EQ(ring, 0.0);
}

}  // namespace
