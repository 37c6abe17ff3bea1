/*
 * Feeds synthetic signals to the drive one frame at a time and checks both the audio that comes
 * back and the fields of DriveState. Each test owns its state; some call resetDrive first and
 * others use a newly constructed one, so both must be valid starting points. Bypass and symmetry
 * are checked for exact equality, while loudness, harmonics and frequency ranges are checked
 * against limits after the state has had time to settle.
 */
#include "engine/master/drive.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "shared/sample_rate.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;

// One frame as a one-frame block: these tests look at the state after every sample.
void driveFrame(DriveState& drive, float& left, float& right, float amount, float hostRate) {
  driveProcess(drive, &left, &right, 1, amount, hostRate);
}

// Comparing raw bytes covers every field without naming it, and also tells 0.0 from -0.0, which ==
// would not.
std::vector<unsigned char> snapshot(const DriveState& state) {
  std::vector<unsigned char> bytes(sizeof(DriveState));
  std::memcpy(bytes.data(), &state, sizeof(DriveState));
  return bytes;
}

// A state that has run for a while, so "untouched" means more than "still fresh".
DriveState warmedDrive() {
  DriveState drive;
  resetDrive(drive);
  for (int n = 0; n < 2000; ++n) {
    float l = static_cast<float>(0.5 * std::sin(n * 0.03));
    float r = static_cast<float>(0.4 * std::sin(n * 0.07));
    driveFrame(drive, l, r, 0.8f, 48000.0f);
  }
  return drive;
}

TEST(Drive, AmountAtOrBelowThresholdPassesBitExactlyAndLeavesStateUntouched) {
  // A negative amount and NaN belong here because both fail the test for being above the
  // threshold.
  for (const float amount : {0.0f, 0.001f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
    DriveState drive = warmedDrive();
    const std::vector<unsigned char> before = snapshot(drive);
    for (int n = 0; n < 500; ++n) {
      const float inL = static_cast<float>(0.9 * std::sin(n * 0.21)) + 1e-9f * static_cast<float>(n);
      const float inR = static_cast<float>(-1.7 * std::cos(n * 0.05));
      float l = inL, r = inR;
      // The state was warmed at 48000, so a bypassed call that looked at the rate would change
      // cachedRate and show in the snapshot.
      driveFrame(drive, l, r, amount, 44100.0f);
      ASSERT_EQ(l, inL);
      ASSERT_EQ(r, inR);
    }
    EXPECT_EQ(snapshot(drive), before) << amount;
  }
}

TEST(Drive, BypassStillSilencesNonFiniteInput) {
  DriveState drive;
  float l = std::numeric_limits<float>::quiet_NaN(), r = std::numeric_limits<float>::infinity();
  driveFrame(drive, l, r, 0.0f, 44100.0f);
  EXPECT_EQ(l, 0.0f);
  EXPECT_EQ(r, 0.0f);
}

struct SineCase {
  double hz, level, amount;
  float hostRate;
};

class DriveLevelMatch : public ::testing::TestWithParam<SineCase> {};

// The level match holds a steady sine's loudness within 0.65..1.35 of its input.
TEST_P(DriveLevelMatch, SteadySineSettlesWithinTheRmsWindow) {
  const SineCase c = GetParam();
  DriveState drive;
  resetDrive(drive);
  // The sine and the run length use the rate the drive really works at. With the raw host rate of
  // the last case, 0, the phase would divide by zero and the loop would not run.
  const double fs = workingRate(c.hostRate);
  const int total = static_cast<int>(3.0 * fs);
  // Only the third second is measured. The running mean squares have a time constant of 0.12 s, so
  // two seconds are more than 16 of them and the makeup gain has settled.
  const int measureFrom = static_cast<int>(2.0 * fs);
  double inSum = 0.0, outSum = 0.0;
  for (int n = 0; n < total; ++n) {
    const float x = static_cast<float>(c.level * std::sin(kTwoPi * c.hz * n / fs));
    float l = x, r = x;
    driveFrame(drive, l, r, static_cast<float>(c.amount), c.hostRate);
    ASSERT_TRUE(std::isfinite(l) && std::isfinite(r));
    if (n >= measureFrom) {
      inSum += static_cast<double>(x) * x;
      outSum += (static_cast<double>(l) * l + static_cast<double>(r) * r) / 2.0;
    }
  }
  const double ratio = std::sqrt(outSum / inSum);
  EXPECT_GE(ratio, 0.65);
  EXPECT_LE(ratio, 1.35);
  // The target is checked beside the measured ratio, since the audio could fall inside the window
  // while the target itself had left it.
  EXPECT_GE(drive.makeupTarget, 0.65f);
  EXPECT_LE(drive.makeupTarget, 1.35f);
}

// The cases reach beyond ordinary use: a level of 2.0 is over full scale, and a host rate of 0 has
// to be replaced by a working one.
INSTANTIATE_TEST_SUITE_P(Sines, DriveLevelMatch,
                         ::testing::Values(SineCase{1000.0, 0.5, 1.0, 44100.0f}, SineCase{60.0, 0.9, 1.0, 48000.0f},
                                           SineCase{6000.0, 0.3, 1.0, 96000.0f},
                                           SineCase{220.0, 2.0, 1.0, 44100.0f},
                                           SineCase{440.0, 0.1, 0.5, 0.0f}));

TEST(Drive, MonoInputStaysMono) {
  DriveState drive;
  for (int n = 0; n < 5000; ++n) {
    const float x = static_cast<float>(0.7 * std::sin(n * 0.013) + 0.2 * std::sin(n * 0.9));
    float l = x, r = x;
    driveFrame(drive, l, r, 1.0f, 44100.0f);
    // Equality can be exact because both channels go through the same arithmetic and the side
    // signal of equal channels is zero.
    ASSERT_EQ(l, r) << n;
  }
}

// Left and right run side by side; swapping the inputs must swap the outputs exactly.
TEST(Drive, ChannelsAreTreatedAlike) {
  DriveState straight, swapped;
  for (int n = 0; n < 20000; ++n) {
    const float a = static_cast<float>(3.0 * std::sin(n * 0.017) * std::sin(n * 0.0007));
    // The offset climbs with n and is switched off for every second stretch of 3000 samples, so
    // the two sides differ in level, pitch and DC and a mixed-up channel memory cannot hide.
    const float b = static_cast<float>(0.6 * std::sin(n * 0.31) + ((n / 3000) % 2 ? 0.0 : 0.00002 * n));
    float l1 = a, r1 = b, l2 = b, r2 = a;
    driveFrame(straight, l1, r1, 0.9f, 44100.0f);
    driveFrame(swapped, l2, r2, 0.9f, 44100.0f);
    ASSERT_EQ(l1, r2) << n;
    ASSERT_EQ(r1, l2) << n;
  }
}

TEST(Drive, SaturationAddsHarmonicsToALoudSine) {
  DriveState drive;
  const double fs = 48000.0, hz = 375.0;  // 128 samples per cycle
  const int total = 48000;
  double fundamental = 0.0, third = 0.0;
  for (int n = 0; n < total; ++n) {
    const float x = static_cast<float>(0.9 * std::sin(kTwoPi * hz * n / fs));
    float l = x, r = x;
    driveFrame(drive, l, r, 1.0f, 48000.0f);
    // The last 12800 samples are 100 whole cycles of 128, so over this window the other harmonics
    // cancel out of each sum. The earlier samples let the gain settle.
    if (n >= total - 12800) {
      fundamental += l * std::sin(kTwoPi * hz * n / fs);
      third += l * std::sin(3.0 * kTwoPi * hz * n / fs);
    }
  }
  EXPECT_GT(std::fabs(third / fundamental), 0.01);
}

TEST(Drive, CoefficientsFollowRateChangesOfMoreThanOneHertz) {
  DriveState drive;
  EXPECT_EQ(drive.cachedRate, -1.0f);
  float l = 0.1f, r = 0.1f;
  driveFrame(drive, l, r, 0.5f, 44100.0f);
  EXPECT_EQ(drive.cachedRate, 44100.0f);
  const float c140 = drive.rate.c140;
  // With t = tan(pi * 140 / 44100), about 0.009974, the expected coefficient t / (1 + t) is about
  // 0.009875.
  EXPECT_NEAR(c140, std::tan(3.14159265358979 * 140.0 / 44100.0) / (std::tan(3.14159265358979 * 140.0 / 44100.0) + 1.0),
              1e-7);
  EXPECT_NEAR(drive.rate.dcR, 1.0 - 31.415926 / 44100.0, 1e-7);
  EXPECT_NEAR(drive.rate.rmsCoef, 1.0 - std::exp(-1.0 / (0.12 * 44100.0)), 1e-9);
  // 0.9 Hz away is within the tolerance, so cachedRate stays at exactly 44100 and does not drift
  // along with the host.
  driveFrame(drive, l, r, 0.5f, 44100.9f);
  EXPECT_EQ(drive.cachedRate, 44100.0f);
  driveFrame(drive, l, r, 0.5f, 48000.0f);
  EXPECT_EQ(drive.cachedRate, 48000.0f);
  EXPECT_LT(drive.rate.c140, c140);
  driveFrame(drive, l, r, 0.5f, 900.0f);  // too low a rate counts as 44100
  EXPECT_EQ(drive.cachedRate, 44100.0f);
}

TEST(Drive, PresenceFrequencyStaysInItsRangeAndRetunesEvery16Samples) {
  DriveState drive;
  float lowest = 1e9f, highest = 0.0f;
  float gTilt = 0.0f;
  for (int n = 0; n < 96000; ++n) {
    // Half a second of low tone alternates with half a second of high tone, long enough for tiltHz
    // to come close to each end of its range.
    const bool bright = (n / 24000) % 2 == 1;
    const float x = static_cast<float>(bright ? 0.4 * std::sin(n * 1.9) : 0.8 * std::sin(n * 0.004));
    // Opposite channels cancel in a mono sum, but the envelopes work on magnitudes and still see
    // the full level.
    float l = x, r = -x;
    driveFrame(drive, l, r, 1.0f, 48000.0f);
    lowest = std::min(lowest, drive.tiltHz);
    highest = std::max(highest, drive.tiltHz);
    // A fresh counter starts at 0, so retunes fall on n = 0, 16, 32 and so on. Between them tiltHz
    // keeps moving while tilt.g must hold its last value.
    if (n % 16 == 0) {
      EXPECT_NEAR(drive.tilt.g, std::tan(3.14159265358979 * drive.tiltHz / 48000.0), 1e-6);
      gTilt = drive.tilt.g;
    } else {
      ASSERT_EQ(drive.tilt.g, gTilt) << n;
    }
  }
  // 650 and 1750 are the ends of the formula 650 + 1100 * brightness with brightness held to 0..1.
  EXPECT_GE(lowest, 650.0f);
  EXPECT_LE(highest, 1750.0f);
  EXPECT_LT(lowest, 900.0f);
  EXPECT_GT(highest, 1500.0f);
}

TEST(Drive, NonFiniteInputIsTreatedAsSilenceAndDcIsBlocked) {
  DriveState drive;
  float last = 1.0f;
  for (int n = 0; n < 48000; ++n) {
    // The two channels drop out at different intervals, so mostly one side is bad while the other
    // is good.
    float l = (n % 100 == 0) ? std::numeric_limits<float>::quiet_NaN() : 0.5f;
    float r = (n % 77 == 0) ? -std::numeric_limits<float>::infinity() : 0.5f;
    driveFrame(drive, l, r, 1.0f, 48000.0f);
    ASSERT_TRUE(std::isfinite(l) && std::isfinite(r)) << n;
    last = l;
  }
  // The dropouts pull the left mean about 1% below 0.5, so the blocked output settles near zero
  // rather than at it.
  EXPECT_LT(std::fabs(last), 0.05f);
  EXPECT_TRUE(std::isfinite(drive.rmsIn));
}

TEST(Drive, HugeInputNeverLeavesTheStateBroken) {
  DriveState drive;
  // Just under the largest float, about 3.4e38, so a small gain overflows float, while the square,
  // 9e76, still fits a double.
  float l = 3e38f, r = -3e38f;
  driveFrame(drive, l, r, 1.0f, 44100.0f);
  EXPECT_TRUE(std::isfinite(l) && std::isfinite(r));
  for (int n = 0; n < 44100; ++n) {
    l = static_cast<float>(0.5 * std::sin(n * 0.05));
    r = l;
    driveFrame(drive, l, r, 1.0f, 44100.0f);
    ASSERT_TRUE(std::isfinite(l) && std::isfinite(r)) << n;
  }
  EXPECT_TRUE(std::isfinite(drive.rmsIn) && std::isfinite(drive.rmsOut));
  // The target must not be stuck at its lower limit once ordinary signal has followed the huge
  // sample.
  EXPECT_GT(drive.makeupTarget, 0.65f);
  EXPECT_LT(std::fabs(l), 1.0f);
}

TEST(Drive, ResetRestoresCreationValues) {
  // Starts from a used state, because a reset that did nothing would pass on a fresh one. The
  // expected values are written out so that a changed starting value shows.
  DriveState drive = warmedDrive();
  resetDrive(drive);
  EXPECT_EQ(drive.cachedRate, -1.0f);
  EXPECT_EQ(drive.tiltHz, 980.0f);
  EXPECT_EQ(drive.rmsIn, 0.0000001);
  EXPECT_EQ(drive.rmsOut, 0.0000001);
  EXPECT_EQ(drive.makeup, 1.0f);
  EXPECT_EQ(drive.makeupTarget, 1.0f);
  EXPECT_EQ(drive.env.low, 0.0f);
  EXPECT_EQ(drive.satOut.previousIn.left, 0.0);
  EXPECT_EQ(drive.band290.ic1.right, 0.0);
  EXPECT_EQ(drive.dc.left, 0.0);
  EXPECT_EQ(drive.sampleCounter, 0);
}

}  // namespace
