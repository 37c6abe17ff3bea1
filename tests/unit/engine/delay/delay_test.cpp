/*
 * Exercises the complete send delay: a test sets control fields, feeds sends in, then compares the
 * output or the state left behind. Control changes reach the sound through a periodic refresh or a
 * glide, so many tests run some samples before they look. Most expected positions come from the
 * default note at 120 BPM: 0.75 beat x 0.5 s x 44100 = 16537.5 samples. Tests of one stage switch
 * off others, such as feedback, ping-pong or drive, so that a single repeat can be measured.
 */
#include "engine/delay/delay.h"

#include <gtest/gtest.h>

#include <cmath>

#include "delay_test_rig.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

TEST(SendDelayDefaults, ControlsAfterCreation) {
  auto delay = makeDelay();
  EXPECT_TRUE(delay->enabled);
  EXPECT_EQ(delay->delayType, kDelayBbd);
  EXPECT_EQ(delay->delayNote, 3);
  EXPECT_FLOAT_EQ(delay->feedback, 0.42f);
  EXPECT_TRUE(delay->pingPong);
  EXPECT_FLOAT_EQ(delay->duckAmount, 0.3f);
  EXPECT_FLOAT_EQ(delay->tone, 0.5f);
  EXPECT_FLOAT_EQ(delay->delayReturn, 0.35f);
  EXPECT_FLOAT_EQ(delay->delayDrive, 0.12f);
  EXPECT_FLOAT_EQ(delay->delayWidth, 0.88f);
  EXPECT_FLOAT_EQ(delay->delayLevel, 0.88f);
  const DelayEqBand expected[kDelayEqBandCount] = {{kDelayEqLowShelf, 165.0f, -2.0f, 1.0f},
                                                   {kDelayEqPeaking, 1150.0f, 1.2f, 1.0f},
                                                   {kDelayEqHighShelf, 4200.0f, -4.5f, 1.0f}};
  for (int b = 0; b < kDelayEqBandCount; ++b) {
    EXPECT_EQ(delay->delayEq[b].shape, expected[b].shape);
    EXPECT_FLOAT_EQ(delay->delayEq[b].freq, expected[b].freq);
    EXPECT_FLOAT_EQ(delay->delayEq[b].gainDb, expected[b].gainDb);
    // The active flags are derived from the gains rather than set by hand; a band within 0.01 dB
    // of flat would be inactive.
    EXPECT_TRUE(delay->eq.active[b]);
  }
  EXPECT_EQ(delay->lines.writeIndex, 0);
}

struct TargetCase {
  int note;
  double tempo;
  float rate;
  float samples;
};

// The target is beats x 60 / tempo x rate, then limited to what the line can hold. One beat at 350
// BPM gives 60 / 350 x 44100 = 7560 samples, while two beats at 20 BPM would need 264600 and are
// held at 130560. A bad tempo or rate is replaced by its default, not moved to the nearest limit,
// whereas a note index is clamped: 9 works as 6, four beats.
TEST(SendDelayTime, TargetFollowsNoteTempoAndLimits) {
  const TargetCase cases[] = {
      {3, 120.0, 44100.0f, 16537.5f},  // 1/8D: 0.75 x 0.5 s
      {5, 20.0, 44100.0f, 130560.0f},  // 6 s is past the line
      {3, 400.0, 44100.0f, 16537.5f},  // out-of-range tempo counts as 120
      {3, 19.9, 44100.0f, 16537.5f},  {3, std::nan(""), 44100.0f, 16537.5f},
      {4, 350.0, 44100.0f, 7560.0f},                                   // 350 is still valid
      {0, 120.0, 500.0f, 2756.25f},                                    // a rate of 1000 Hz or less counts as 44100
      {6, 120.0, 48000.0f, 96000.0f}, {9, 120.0, 44100.0f, 88200.0f},  // note index limited to 0..6
  };
  for (const TargetCase& c : cases) {
    EXPECT_FLOAT_EQ(delayTargetSamples(c.note, c.tempo, c.rate), c.samples)
        << "note " << c.note << " tempo " << c.tempo << " rate " << c.rate;
  }
}

TEST(SendDelayTime, FirstSampleTakesTheTargetThenGlides) {
  auto delay = makeDelay();
  float l = 0.0f, r = 0.0f;
  // The tempo of 400 is out of range and counts as 120, hence 375 ms.
  delayProcess(*delay, 0.0f, 0.0f, kRigRate, 400.0, l, r);
  EXPECT_FLOAT_EQ(delay->smoothedDelay, 16537.5f);
  EXPECT_FLOAT_EQ(delay->delayMs, 375.0f);

  // One time constant after a change, 1/e of the step remains: 28 ms for BBD, 8 ms for shimmer.
  const struct {
    int type;
    double tau;
  } glides[] = {{kDelayBbd, 0.028}, {kDelayShimmer, 0.008}};
  for (const auto& glide : glides) {
    auto d = makeDelay();
    d->delayType = glide.type;
    // This call uses up the first-sample jump. Without it the new note would be taken at once and
    // there would be no glide to measure.
    delayProcess(*d, 0.0f, 0.0f, kRigRate, 120.0, l, r);
    d->delayNote = 4;  // 22050 samples
    // 1235 samples for 28 ms and 353 for 8 ms. After them the delay should stand near 22050 -
    // 0.368 x 5512.5 = 20022 samples.
    const int steps = static_cast<int>(std::lround(glide.tau * kRigRate));
    for (int n = 0; n < steps; ++n) delayProcess(*d, 0.0f, 0.0f, kRigRate, 120.0, l, r);
    const double remaining = (22050.0 - d->smoothedDelay) / (22050.0 - 16537.5);
    EXPECT_NEAR(remaining, std::exp(-1.0), 0.002) << "type " << glide.type;
  }
}

TEST(SendDelayTime, RepeatArrivesAfterTheSyncedTime) {
  auto delay = makeDelay();
  delay->delayType = kDelayDigital;
  delay->tone = 0.1f;  // no diffusion, 3.9 samples of modulation
  delay->feedback = 0.0f;
  delay->pingPong = false;
  delay->delayReturn = 1.0f;
  const StereoTake take = runDelay(*delay, 20000, impulseSend(0.5f, 0.5f));
  // The search starts at 100 to stay clear of the send itself at sample 0. The tolerance of 5
  // covers the modulation and the half sample in the delay time.
  const int peak = peakIndex(take.left, 100, 20000);
  EXPECT_NEAR(peak, 16537.5, 5.0);
  EXPECT_LT(energy(take.left, 100, 16500), 1e-12);
}

// Loop gain below 1 whatever the feedback: repeats die away in every character.
TEST(SendDelayFeedback, FullFeedbackIsCappedSoRepeatsDecay) {
  auto probe = makeDelay();
  EXPECT_GT(probe->feedbackLimit, 1.0f);
  // The default EQ boosts by at most 1.2 dB in its middle band, and the two cutting shelves pull
  // that down a little, so the limit must lie between 1 and 1.148.
  EXPECT_LT(probe->feedbackLimit, std::pow(10.0f, 1.2f / 20.0f));
  for (int type = 0; type < kDelayTypeCount; ++type) {
    auto delay = makeDelay();
    delay->delayType = type;
    delay->feedback = 1.0f;
    delay->delayNote = 2;  // 3780 samples at 350 BPM
    delay->delayReturn = 1.0f;
    const int period = 3780;
    const StereoTake take = runDelay(*delay, period * 42, impulseSend(0.8f, 0.8f), 350.0);
    // Each window starts and ends halfway between repeats, so none is cut in two and the send at
    // sample 0 stays out. This one holds repeats 1 to 10, the later one repeats 32 to 41. Both
    // sides are added because ping-pong is on by default.
    const double early = energy(take.left, period / 2, period * 10 + period / 2) +
                         energy(take.right, period / 2, period * 10 + period / 2);
    const double late = energy(take.left, period * 31 + period / 2, period * 41 + period / 2) +
                        energy(take.right, period * 31 + period / 2, period * 41 + period / 2);
    EXPECT_GT(early, 1e-4) << "type " << type;
    // The windows are 31 repeats apart, so a steady loop gain g scales the energy by g^62. Falling
    // below a quarter means g is under about 0.978. The floor on the early energy keeps a silent
    // delay from passing.
    EXPECT_LT(late, 0.25 * early) << "type " << type;
  }
}

TEST(SendDelayFeedback, LimitFollowsTheLoudestProbedEqGain) {
  // The probe points run from 30 Hz to 18 kHz in 23 equal logarithmic steps. Centring the peak on
  // point 10 makes the probed gain equal the band's own gain, with no loss from falling between
  // two points.
  const double probe10 = std::exp(3.40119738166 + 6.396929655220001 * 10 / 23.0);  // 483.5 Hz
  const struct {
    float peakDb;
    // The limit is the loudest gain as a factor, held within 1 to 8: 12 dB gives 3.981, 24 dB
    // would give 15.8 and stops at 8, and a cut stays at 1.
    float limit;
  } cases[] = {{0.0f, 1.0f}, {-6.0f, 1.0f}, {12.0f, 3.981f}, {24.0f, 8.0f}};
  for (const auto& c : cases) {
    auto delay = makeDelay();
    delay->delayEq[0].gainDb = 0.0f;
    delay->delayEq[2].gainDb = 0.005f;  // below 0.01 dB: skipped
    delay->delayEq[1] = {kDelayEqPeaking, static_cast<float>(probe10), c.peakDb, 1.0f};
    // Writing the control fields changes nothing by itself; the active flags and the limit are
    // worked out again here.
    delayRefresh(*delay, kRigRate);
    EXPECT_FALSE(delay->eq.active[0]);
    EXPECT_FALSE(delay->eq.active[2]);
    EXPECT_NEAR(delay->feedbackLimit, c.limit, 0.005f) << "peak " << c.peakDb << " dB";
  }
}

TEST(SendDelayRefresh, RetunesOnlyWhenToneOrTimeReallyMoved) {
  auto delay = makeDelay();
  runDelay(*delay, 64, [](int, float& l, float& r) { l = r = 0.0f; });
  EXPECT_FLOAT_EQ(delay->tunedTone, 0.5f);
  delay->tone = 0.503f;  // within 0.004: kept
  runDelay(*delay, 64, [](int, float& l, float& r) { l = r = 0.0f; });
  EXPECT_FLOAT_EQ(delay->tunedTone, 0.5f);
  delay->tone = 0.51f;
  runDelay(*delay, 64, [](int, float& l, float& r) { l = r = 0.0f; });
  EXPECT_FLOAT_EQ(delay->tunedTone, 0.51f);

  // The anti-alias filter follows the gliding time, in steps of more than 12 Hz.
  const float before = delay->characters.tuning.bbd.tunedHz;
  delay->delayNote = 5;
  // One second is about 36 time constants of the 28 ms glide, so the time has arrived at 1000 ms.
  // The filter may still trail by up to one 12 Hz step, which is the tolerance below.
  runDelay(*delay, 44100, [](int, float& l, float& r) { l = r = 0.0f; });
  const float after = delay->characters.tuning.bbd.tunedHz;
  EXPECT_NEAR(after, bbdAntiAliasHz(1000.0f, 0.51f), 12.0f);
  EXPECT_LT(after, before);
}

TEST(SendDelayPingPong, LeftSendIsHeardFirstOnTheRight) {
  auto delay = makeDelay();
  delay->delayType = kDelayDigital;
  delay->delayDrive = 0.0f;  // the input saturator's start-up offset would leak into the left line
  delay->delayReturn = 1.0f;
  const double d = 16537.5;
  float l = 0.0f, r = 0.0f;
  delayProcess(*delay, 0.6f, 0.0f, kRigRate, 120.0, l, r);
  EXPECT_EQ(delay->lines.left[0], 0.0f);  // 0 x 0.64 of the right send
  // The sends cross over on entry: the left one goes to the right line at full level, and the
  // right one to the left line at 0.64.
  EXPECT_EQ(delay->lines.right[0], 0.6f);

  // The impulse went in one sample before this take starts, a shift the windows of 200 samples to
  // either side absorb. The run reaches past the second repeat near 33075, which the default
  // feedback supplies.
  const StereoTake take = runDelay(*delay, 3 * 16538 + 200, [](int, float& a, float& b) { a = b = 0.0f; });
  const int firstFrom = static_cast<int>(d) - 200, firstTo = static_cast<int>(d) + 200;
  // The default width of 0.88 leaks (1 - 0.88) / (1 + 0.88) = 0.064 of the amplitude to the other
  // side, about 1/245 of the energy, so a factor of 50 leaves room.
  EXPECT_GT(energy(take.right, firstFrom, firstTo), 50.0 * energy(take.left, firstFrom, firstTo));
  const int secondFrom = static_cast<int>(2 * d) - 200, secondTo = static_cast<int>(2 * d) + 200;
  EXPECT_GT(energy(take.left, secondFrom, secondTo), 50.0 * energy(take.right, secondFrom, secondTo));

  // The control: without ping-pong the same left send must come back on the left.
  auto straight = makeDelay();
  straight->delayType = kDelayDigital;
  straight->pingPong = false;
  straight->delayReturn = 1.0f;
  const StereoTake plain = runDelay(*straight, 16538 + 200, impulseSend(0.6f, 0.0f));
  EXPECT_GT(energy(plain.left, firstFrom, firstTo), 50.0 * energy(plain.right, firstFrom, firstTo));
}

TEST(SendDelayMix, ReturnZeroIsTheDrySendTimesLevel) {
  auto delay = makeDelay();
  delay->delayReturn = 0.0f;
  // High feedback and more than two delay times of noise keep the lines full, so a wet signal
  // leaking into the output would show up.
  delay->feedback = 0.9f;
  unsigned seed = 7;
  bool allDry = true;
  for (int n = 0; n < 40000; ++n) {
    const float sendL = rigNoise(seed);
    const float sendR = n % 5000 < 100 ? 0.7f : 0.0f;
    float l = 0.0f, r = 0.0f;
    delayProcess(*delay, sendL, sendR, kRigRate, 120.0, l, r);
    // Exact comparison is intended: at return 0 the wet must add nothing, not merely little. A NaN
    // would fail it as well.
    allDry = allDry && l == sendL * 0.88f && r == sendR * 0.88f;
  }
  EXPECT_TRUE(allDry);
}

// For a mix m the dry gain is cos(m x 90°) and the wet gain is sin(m x 90°) x (1 + 0.38 x (1 -
// m)). At 0.5 that makes 0.707 for the dry and 0.707 x 1.19 = 0.841 for the wet.
TEST(SendDelayMix, EqualPowerLawWithLiftedWet) {
  const float mixes[] = {0.0f, 0.35f, 0.5f, 1.0f};
  auto reference = makeDelay();
  reference->delayType = kDelayDigital;
  reference->pingPong = false;
  reference->delayReturn = 1.0f;
  const StereoTake full = runDelay(*reference, 16600, impulseSend(0.5f, 0.5f));
  // At return 1 both wet factors are 1, so this take holds the unscaled echo. Its position is
  // found here because at mix 0 there is no echo to search for.
  const int echo = peakIndex(full.left, 100, 16600);
  for (float m : mixes) {
    auto delay = makeDelay();
    delay->delayType = kDelayDigital;
    delay->pingPong = false;
    delay->delayReturn = m;
    const StereoTake take = runDelay(*delay, 16600, impulseSend(0.5f, 0.5f));
    const double angle = m * kPi / 2.0;
    EXPECT_NEAR(take.left[0], 0.5 * 0.88 * std::cos(angle), 1e-6) << "mix " << m;
    EXPECT_NEAR(take.left[echo], full.left[echo] * std::sin(angle) * (1.0 + 0.38 * (1.0 - m)), 1e-6) << "mix " << m;
  }
}

TEST(SendDelayWidth, MidSideGainsOfTheWet) {
  // A left-only repeat with no ping-pong: the right output is what the width mixes over.
  const struct {
    float width;
    // Up to width 1 the ratio is (1 - w) / (1 + w): 0.5 gives a third and 1 leaves the right
    // silent. Above 1 the side outweighs the mid, so the right turns negative; at 1.5 it is
    // -0.124. A negative width acts as 0, which is mono.
    double rightOverLeft;
  } cases[] = {{0.0f, 1.0}, {0.5f, 1.0 / 3.0}, {1.0f, 0.0}, {1.5f, (0.46 - 0.59) / (0.46 + 0.59)}, {-1.0f, 1.0}};
  for (const auto& c : cases) {
    auto delay = makeDelay();
    delay->delayType = kDelayDigital;
    delay->pingPong = false;
    delay->delayReturn = 1.0f;
    delay->delayWidth = c.width;
    delay->delayDrive = 0.0f;  // keeps the right line exactly silent
    const StereoTake take = runDelay(*delay, 16600, impulseSend(0.5f, 0.0f));
    const int echo = peakIndex(take.left, 100, 16600);
    EXPECT_NEAR(take.right[echo] / take.left[echo], c.rightOverLeft, 1e-4) << "width " << c.width;
  }
}

TEST(SendDelayDucking, LoudSendLowersTheWet) {
  const struct {
    float send;
    float duckAmount;
    float gain;
  } cases[] = {
      {0.5f, 0.3f, 0.40738f},  // -26 dB x 0.3
      {0.5f, 1.0f, 0.050119f},
      {0.5f, 0.0f, 1.0f},
      {0.01f, 1.0f, 1.0f},  // below the 0.015 knee
  };
  for (const auto& c : cases) {
    auto delay = makeDelay();
    delay->duckAmount = c.duckAmount;
    // One second of constant send lets the envelope settle before the gain is read. The reduction
    // in dB scales with the amount: 26 x 0.3 = 7.8 dB, a gain of 0.407.
    runDelay(*delay, 44100, [&](int, float& l, float& r) { l = r = c.send; });
    EXPECT_NEAR(delay->duckGain, c.gain, 1e-4) << "send " << c.send << " duck " << c.duckAmount;
  }
}

TEST(SendDelayIndicator, SwingsOncePerRepeatWithPingPong) {
  auto delay = makeDelay();
  runDelay(*delay, 16538, [](int, float& l, float& r) { l = r = 0.0f; });
  EXPECT_NEAR(delay->pingPongIndicator, -1.0f, 1e-4);  // half a swing per repeat
  runDelay(*delay, 16538, [](int, float& l, float& r) { l = r = 0.0f; });
  EXPECT_NEAR(delay->pingPongIndicator, 1.0f, 1e-4);
  delay->pingPong = false;
  // Switching ping-pong off shows up at the next refresh, so one full interval has to pass.
  runDelay(*delay, kDelayRefreshInterval, [](int, float& l, float& r) { l = r = 0.0f; });
  EXPECT_EQ(delay->pingPongIndicator, 0.0f);
}

TEST(SendDelayRobustness, NonFiniteSendsLeaveTheDelayWorking) {
  // 1e30 is finite, but its square overflows a float, so it tests the level detectors in a way
  // that infinity does not.
  const float bad[] = {std::nanf(""), INFINITY, -INFINITY, 1e30f};
  for (int type = 0; type < kDelayTypeCount; ++type) {
    auto delay = makeDelay();
    delay->delayType = type;
    delay->delayReturn = 1.0f;
    bool finite = true;
    for (float x : bad) {
      float l = 0.0f, r = 0.0f;
      delayProcess(*delay, x, -x, kRigRate, 120.0, l, r);
      finite = finite && std::isfinite(l) && std::isfinite(r);
    }
    // The bad samples have passed through the delay's state by now. A normal impulse must still
    // repeat near 16537, which shows that the delay recovered rather than merely went silent.
    const StereoTake take = runDelay(*delay, 17000, impulseSend(0.5f, 0.5f));
    for (int n = 0; n < 17000; ++n) finite = finite && std::isfinite(take.left[n]) && std::isfinite(take.right[n]);
    EXPECT_TRUE(finite) << "type " << type;
    EXPECT_GT(energy(take.left, 16000, 17000) + energy(take.right, 16000, 17000), 1e-4) << "type " << type;
  }
}

TEST(SendDelayRobustness, ControlsOutsideTheirRangesStaySafe) {
  const float nan = std::nanf("");
  // -3 and 99 lie outside the known types and must be handled like any other value. The checks ask
  // for finite output and not for a particular sound.
  for (int type : {-3, 0, 1, 2, 3, 4, 99}) {
    auto delay = makeDelay();
    delay->delayType = type;
    delay->delayNote = -5;
    delay->delayWidth = nan;
    delay->tone = nan;
    delay->feedback = 7.0f;
    delay->delayDrive = 1e30f;
    delay->delayLevel = INFINITY;
    delay->delayReturn = nan;
    delay->duckAmount = -2.0f;
    unsigned seed = 4;
    // The tempo and the rate are unusable too and fall back to 120 BPM and 44100 Hz. With the note
    // index held at 0 the delay is 2756 samples, so 8000 samples include repeats passing through
    // the bad settings.
    const StereoTake take = runDelay(
        *delay, 8000, [&seed](int, float& l, float& r) { l = r = rigNoise(seed); }, 1e9, nan);
    bool finite = true;
    for (int n = 0; n < 8000; ++n) finite = finite && std::isfinite(take.left[n]) && std::isfinite(take.right[n]);
    EXPECT_TRUE(finite) << "type " << type;
  }
}

TEST(SendDelayLifecycle, ClearSilencesAndRateChangeKeepsTheLines) {
  for (int type = 0; type < kDelayTypeCount; ++type) {
    auto delay = makeDelay();
    delay->delayType = type;
    delay->feedback = 0.9f;
    unsigned seed = 3;
    runDelay(*delay, 30000, [&seed](int, float& l, float& r) {
      l = rigNoise(seed);
      r = -l;
    });
    double contents = 0.0;
    for (float v : delay->lines.left) contents += std::fabs(v);
    delayReset(*delay, 48000.0f);
    double kept = 0.0;
    for (float v : delay->lines.left) kept += std::fabs(v);
    EXPECT_GT(contents, 0.0);
    // Exact equality, as a rate change may retune the filters but must not touch a stored sample.
    EXPECT_EQ(kept, contents) << "type " << type;
    EXPECT_FLOAT_EQ(delay->rate.tunedRate, 48000.0f);

    delayClear(*delay);
    // 20000 samples are longer than the delay time, so anything left in the lines would have come
    // round.
    const StereoTake silence = runDelay(*delay, 20000, [](int, float& l, float& r) { l = r = 0.0f; });
    EXPECT_EQ(energy(silence.left, 0, 20000) + energy(silence.right, 0, 20000), 0.0) << "type " << type;
    EXPECT_FLOAT_EQ(delay->smoothedDelay, 16537.5f);
  }
}

// Once drained, silence skips the loop, sample by sample or a span at a time; the output, the
// later repeats and what the editor reads must not notice, nor a new tempo that arrives while
// the delay is drained and the duck envelope still decays.
TEST(SendDelayLifecycle, DrainedSilenceMatchesTheFullPass) {
  for (int type = 0; type < kDelayTypeCount; ++type) {
    // Three delays get the same input: one may skip sample by sample, one is kept from skipping
    // and serves as the reference, and one runs in spans.
    auto skipping = makeDelay();
    auto full = makeDelay();
    auto spans = makeDelay();
    for (SendDelay* d : {skipping.get(), full.get(), spans.get()}) {
      d->delayType = type;
      d->feedback = 0.0f;  // drains within a few seconds
      d->tone = 0.8f;
    }
    unsigned seed = 5;
    const int frames = 6 * 44100;
    std::vector<float> sendL(frames), sendR(frames);
    for (int n = 0; n < frames; ++n) {
      // Noise at the start and again at 5 s, with silence between them long enough for the lines
      // to drain. The second burst shows whether a delay wakes from skipping in the right state.
      const bool burst = n < 2000 || (n > 5 * 44100 && n < 5 * 44100 + 2000);
      sendL[n] = burst ? rigNoise(seed) : 0.0f;
      sendR[n] = -sendL[n];
    }
    std::vector<float> spanL(frames), spanR(frames);
    bool skipped = false, spanSkipped = false, stillDucking = false;
    int differing = 0;
    // Span lengths go 1, 18, 35 and so on, wrapping after 307 to 24, so span edges fall at
    // changing places relative to the refreshes and the bursts.
    for (int n = 0, length = 1; n < frames; length = length % 300 + 17) {
      const int count = std::min(length, frames - n);
      // The tempo changes at 4.6 s, in the middle of the drained stretch, and moves the target
      // from 16537.5 to about 20459 samples. Skipped samples must glide just as processed ones do.
      const double tempo = n < 46 * 4410 ? 120.0 : 97.0;
      if (n >= 46 * 4410 - 300 && n < 46 * 4410) {
        // Read shortly before the tempo change, to prove that the hard case really occurs: the
        // line has drained while the duck envelope is still above zero.
        skipped = skipping->quiet.samples >= kDelayLineLength;
        stillDucking = spans->duckEnv > 0.0f;
      }
      // Raised after the second burst has ended but before its first repeat returns, so the
      // repeats that follow also pass round the loop. All three delays change at the same sample.
      if (n >= 5 * 44100 + 10000 && full->feedback == 0.0f)
        skipping->feedback = full->feedback = spans->feedback = 0.9f;
      // A false result stands for a silent span, and the caller supplies the zeros itself.
      if (!delaySpan(*spans, &sendL[n], &sendR[n], count, kRigRate, tempo, &spanL[n], &spanR[n])) {
        std::fill_n(&spanL[n], count, 0.0f);
        std::fill_n(&spanR[n], count, 0.0f);
        spanSkipped = true;
      }
      for (int i = n; i < n + count; ++i) {
        // Clearing the count before each sample keeps it from reaching the line length, which is
        // what allows skipping.
        full->quiet.samples = 0;  // never skips
        float al = 0.0f, ar = 0.0f, bl = 0.0f, br = 0.0f;
        delayProcess(*skipping, sendL[i], sendR[i], kRigRate, tempo, al, ar);
        delayProcess(*full, sendL[i], sendR[i], kRigRate, tempo, bl, br);
        differing += al != bl || ar != br || spanL[i] != bl || spanR[i] != br;
      }
      // The span delay's state can be compared at span ends, where all three have handled the same
      // number of samples.
      differing += spans->duckEnv != full->duckEnv || spans->smoothedDelay != full->smoothedDelay;
      n += count;
    }
    EXPECT_TRUE(skipped) << "type " << type;
    EXPECT_TRUE(spanSkipped) << "type " << type;
    EXPECT_TRUE(stillDucking) << "type " << type;
    EXPECT_EQ(differing, 0) << "type " << type;
    // Equal output is not enough: phases, write position and envelopes must also match exactly, or
    // the delays would drift apart on later input and the editor would show different values.
    for (const SendDelay* d : {skipping.get(), spans.get()}) {
      EXPECT_EQ(d->lfoPhase, full->lfoPhase) << "type " << type;
      EXPECT_EQ(d->typePhase[type][0], full->typePhase[type][0]) << "type " << type;
      EXPECT_EQ(d->typePhase[type][1], full->typePhase[type][1]) << "type " << type;
      EXPECT_EQ(d->indicatorPhase, full->indicatorPhase) << "type " << type;
      EXPECT_EQ(d->pingPongIndicator, full->pingPongIndicator) << "type " << type;
      EXPECT_EQ(d->lines.writeIndex, full->lines.writeIndex) << "type " << type;
      EXPECT_EQ(d->smoothedDelay, full->smoothedDelay) << "type " << type;
      EXPECT_EQ(d->delayMs, full->delayMs) << "type " << type;
      EXPECT_EQ(d->duckEnv, full->duckEnv) << "type " << type;
      EXPECT_EQ(d->inputMeanSquare, full->inputMeanSquare) << "type " << type;
    }
  }
}

}  // namespace
