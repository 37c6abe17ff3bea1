#include "engine/master/drive.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/master/double_pair.h"
#include "engine/master/drive_stages.h"
#include "engine/master/ln_cosh.h"

namespace {

constexpr float kDriveFallbackRate = 48000.0f;

// Prewarped gain, limited below Nyquist so low host rates stay stable.
float clampedTan(float hz, float fs) {
  return static_cast<float>(std::tan(std::numbers::pi * std::min(static_cast<double>(hz) / fs, 0.45)));
}

float onePoleCoefficient(float hz, float fs) {
  const float t = clampedTan(hz, fs);
  return t / (t + 1.0f);
}

void setBandPassLanes(DriveBandPassLanes& lanes, float g, float inverseDenominator) {
  const double a = static_cast<double>(g) * inverseDenominator;
  store(lanes.a, both(a));
  store(lanes.inverse, both(inverseDenominator));
  store(lanes.twoA, both(2.0 * a));
  store(lanes.ic1Keep, both(2.0 * inverseDenominator - 1.0));
  store(lanes.twoGA, both(2.0 * g * a));
  store(lanes.ic2Keep, both(1.0 - 2.0 * g * a));
}

void setOnePoleLanes(DriveOnePoleLanes& lanes, float c) {
  store(lanes.keep, both(1.0 - 2.0 * c));
  store(lanes.gain, both(2.0 * c));
}

void computeCoefficients(DriveState& st, float fs) {
  buildLnCoshTable();  // normally done at creation; never per sample
  st.cachedRate = fs;
  st.c140 = onePoleCoefficient(140.0f, fs);
  st.c3000 = onePoleCoefficient(3000.0f, fs);
  st.g290 = clampedTan(290.0f, fs);
  st.d290Inverse = 1.0f / (1.0f + 1.56f * st.g290 + st.g290 * st.g290);
  retuneTilt(st);
  st.rmsCoef = static_cast<float>(1.0 - std::exp(-1.0 / (0.12 * fs)));
  st.rmsKeep = 1.0 - st.rmsCoef;
  st.makeupRate = 1.5f * st.rmsCoef;
  st.dcR = 1.0f - 31.415926f / fs;
  setOnePoleLanes(st.lanes.lowPass140, st.c140);
  setOnePoleLanes(st.lanes.lowPass3000, st.c3000);
  setBandPassLanes(st.lanes.band290, st.g290, st.d290Inverse);
  store(st.lanes.dcR, both(st.dcR));
  store(st.lanes.dcPass, both(1.0 - st.dcR));
}

void shapeDrive(DriveShape& shape, float amount) {
  const float d = std::min(amount, 1.0f);
  const double g = 0.35f * d * d + 0.65f * d;
  shape.amount = amount;
  shape.g = g;
  store(shape.lowPull, both(0.45 * g));
  store(shape.lowCurve, both(0.09 * g));
  store(shape.lowMix, both(0.6 * g));
  store(shape.midCut, both(0.14 * g));
  shape.midK = saturatorK(1.0 + 0.65 * g);
  store(shape.midMix, both(0.5 * g));
  shape.highK = saturatorK(1.0 + 0.55 * g);
  store(shape.highMix, both(0.55 * g));
  shape.lift = saturatorK(1.0 + 0.16 * g);
  shape.highDamping = 1.9 * g;
  shape.width = 1.0 + 0.18 * g;
  store(shape.outMix, both(0.4 * g));
}

}  // namespace

void retuneTilt(DriveState& st) {
  st.gTilt = clampedTan(st.tiltHz, st.cachedRate);
  st.dTiltInverse = 1.0f / (1.0f + 1.3f * st.gTilt + st.gTilt * st.gTilt);
  setBandPassLanes(st.lanes.bandTilt, st.gTilt, st.dTiltInverse);
}

void prepareDrive(DriveState& st, float amount, float hostRate) {
  const float fs = hostRate > 1000.0f ? hostRate : kDriveFallbackRate;
  if (std::fabs(fs - st.cachedRate) > 1.0f) computeCoefficients(st, fs);
  if (amount != st.shape.amount) shapeDrive(st.shape, amount);
}

void resetDrive(DriveState& state) { state = DriveState{}; }

void driveProcessSample(DriveState& st, float& left, float& right, float amount, float hostRate) {
  if (!(amount > kDriveBypassAmount)) {
    silenceNonFinite(left, right);
    return;
  }
  const Pair in = finiteDriveInputs(left, right);
  prepareDrive(st, amount, hostRate);

  DriveSplitMemory split = loadSplit(st);
  const DriveBands bands = splitDriveBands(split, st.lanes, in);
  storeSplit(st, split);
  const DriveBandLevels levels = followDriveBands(st, bands, in);
  const bool retuneTick = st.sampleCounter == 0;
  st.sampleCounter = advancedDriveCounter(st.sampleCounter, 1);
  if (retuneTick) retuneTilt(st);

  const DriveShape& sh = st.shape;
  const DriveSaturatorFeed low = driveLowFeed(sh, bands.low);
  const Pair lowOut = blend(low.dry, tanhSatPair(low.in, st.satLow, saturatorK(levels.kLow)), sh.lowMix);
  DriveSvfMemory band290 = loadSvf(st.band290);
  DriveSvfMemory bandTilt = loadSvf(st.bandTilt);
  const DriveSaturatorFeed mid = driveMidFeed(band290, bandTilt, sh, st.lanes.band290, st.lanes.bandTilt, bands.mid);
  storeSvf(st.band290, band290);
  storeSvf(st.bandTilt, bandTilt);
  const Pair midOut = blend(mid.dry, tanhSatPair(mid.in, st.satMid, sh.midK), sh.midMix);
  const Pair midHigh = midOut + driveHighMix(sh, bands.high, tanhSatPair(bands.high, st.satHigh, sh.highK),
                                             highBandScale(sh, static_cast<double>(levels.envHigh)));
  const Pair wide = driveWiden(lowOut, midHigh, sh.width);
  const Pair out = blend(wide, tanhSatPair(wide, st.satOut, sh.lift), sh.outMix);
  DriveLevelMatch match = loadLevelMatch(st);
  const Pair y = driveBack(match, levelRates(st), out, retuneTick, st.rmsIn);
  storeLevelMatch(st, match);

  left = static_cast<float>(y[0]);
  right = static_cast<float>(y[1]);
  if (!std::isfinite(left) || !std::isfinite(right)) {
    resetDrive(st);
    silenceNonFinite(left, right);
  }
}
