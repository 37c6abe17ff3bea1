/*
 * Colours one stereo sample in place, holding left and right as the two lanes of a Pair.
 * driveProcess refreshes cached coefficients when the rate or amount changes, splits the input
 * into three bands, saturates each, and sums them into a final saturator. Slow band envelopes
 * steer the low drive, the high damping and the tilt frequency; input and output levels steer a
 * makeup gain, and a DC blocker comes last. DriveState carries all memory between samples, so each
 * stereo stream needs its own.
 */
#include "engine/drive.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/double_pair.h"
#include "engine/drive_saturator.h"
#include "engine/ln_cosh.h"

namespace {

constexpr float kDriveFallbackRate = 48000.0f;
constexpr double kPi = 3.14159265358979323846;

struct Bands {
  Pair low;
  Pair mid;
  Pair high;
};

// Prewarped gain, limited below Nyquist so low host rates stay stable.
float clampedTan(float hz, float fs) {
  return static_cast<float>(std::tan(kPi * std::min(static_cast<double>(hz) / fs, 0.45)));
}

float onePoleCoefficient(float hz, float fs) {
  // At 3000 Hz and 48 kHz, t is about 0.199 and the result about 0.166.
  const float t = clampedTan(hz, fs);
  return t / (t + 1.0f);
}

// Trapezoidal one-pole low-pass.
[[gnu::always_inline]] inline Pair lowPass(DrivePair& memory, Pair x, Pair c) {
  Pair s = load(memory);
  const Pair v = (x - s) * c;
  const Pair y = s + v;
  // The state advances by 2v in all, which is the trapezoidal update; storing y instead would
  // change the cutoff.
  s = y + v;
  store(memory, s);
  return y;
}

[[gnu::always_inline]] inline Pair bandPass(DriveSvf& f, Pair x, const DriveBandPassLanes& c) {
  Pair ic1 = load(f.ic1);
  Pair ic2 = load(f.ic2);
  const Pair g = load(c.g);
  // Solves the implicit filter step directly, so inverse must be 1 / (1 + damping g + g²) for the
  // same g. The peak gain is 1 / damping, about 0.64 for a damping of 1.56.
  const Pair bp = g * (x - load(c.gDamped) * ic1 - ic2) * load(c.inverse) + ic1;
  ic1 = both(2.0) * bp - ic1;
  ic2 = both(2.0) * (g * bp + ic2) - ic2;
  store(f.ic1, ic1);
  store(f.ic2, ic2);
  return bp;
}

// Low + mid + high reproduce the input exactly (up to rounding).
Bands splitBands(DriveState& st, Pair x) {
  const Pair c140 = load(st.lanes.c140);
  const Pair c3000 = load(st.lanes.c3000);
  const Pair low = lowPass(st.split140[1], lowPass(st.split140[0], x, c140), c140);
  const Pair rest = x - low;
  const Pair mid = lowPass(st.split3000[1], lowPass(st.split3000[0], rest, c3000), c3000);
  return {low, mid, rest - mid};
}

void setBandPassLanes(DriveBandPassLanes& lanes, float g, double damping, float inverseDenominator) {
  store(lanes.g, both(g));
  store(lanes.gDamped, both(g + damping));
  store(lanes.inverse, both(inverseDenominator));
}

// Reads cachedRate, so computeCoefficients sets that first.
void retuneTilt(DriveState& st) {
  st.gTilt = clampedTan(st.tiltHz, st.cachedRate);
  st.dTiltInverse = 1.0f / (1.0f + 1.3f * st.gTilt + st.gTilt * st.gTilt);
  setBandPassLanes(st.lanes.bandTilt, st.gTilt, 1.3, st.dTiltInverse);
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
  st.dcR = 1.0f - 31.415926f / fs;
  store(st.lanes.c140, both(st.c140));
  store(st.lanes.c3000, both(st.c3000));
  setBandPassLanes(st.lanes.band290, st.g290, 1.56, st.d290Inverse);
  store(st.lanes.dcR, both(st.dcR));
}

float channelMean(Pair v) { return static_cast<float>(laneSum(absolute(v)) * 0.5); }

void followBandEnvelopes(DriveState& st, const Bands& b) {
  // The factors are per sample: 0.0025 settles over about 400 samples whatever the rate.
  st.envLow += (channelMean(b.low) - st.envLow) * 0.0025f;
  st.envMid += (channelMean(b.mid) - st.envMid) * 0.0025f;
  st.envHigh += (channelMean(b.high) - st.envHigh) * 0.0035f;
}

DriveSaturatorK saturatorK(double k) {
  DriveSaturatorK drive;
  drive.k = k;
  store(drive.lanes, both(k));
  store(drive.squared, both(k * k));
  return drive;
}

void shapeDrive(DriveShape& shape, float amount) {
  // Amounts above 1 shape like 1, but the raw amount is stored below so the caller's change test
  // still matches. An amount of 0.5 gives g = 0.0875 + 0.325 = 0.4125.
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

// Both sides move toward the mono low end before saturating.
Pair lowBand(DriveState& st, Pair low, double kLow) {
  const DriveShape& sh = st.shape;
  const double lowMono = laneSum(low) * 0.5;
  const Pair x = low + (lowMono - low) * load(sh.lowPull);
  // The squared term makes the curve asymmetric and so adds an offset, which blockDc removes at
  // the end. The drive follows lowShare, hence a saturatorK built per sample rather than kept in
  // the shape.
  const Pair sat = tanhSatPair(x + load(sh.lowCurve) * x * x, st.satLow, saturatorK(kLow));
  return x + (sat - x) * load(sh.lowMix);
}

Pair midBand(DriveState& st, Pair mid) {
  const DriveShape& sh = st.shape;
  const Pair bp290 = bandPass(st.band290, mid, st.lanes.band290);
  const Pair x = mid - load(sh.midCut) * bp290;
  const Pair bpTilt = bandPass(st.bandTilt, x, st.lanes.bandTilt);
  // The tilt boost goes only into the saturator; the dry part of the mix below stays x without it.
  const Pair sat = tanhSatPair(x + load(sh.midCut) * bpTilt, st.satMid, sh.midK);
  return x + (sat - x) * load(sh.midMix);
}

Pair highBand(DriveState& st, Pair high) {
  const DriveShape& sh = st.shape;
  const Pair sat = tanhSatPair(high, st.satHigh, sh.highK);
  // Louder highs are turned down: with g = 1 and envHigh = 0.1 the scale is 1.16 / 1.19, about
  // 0.97.
  const double scale = sh.lift.k / (1.0 + sh.highDamping * st.envHigh);
  return (high + (sat - high) * load(sh.highMix)) * scale;
}

// Side of mid and high widened; the low end keeps its own (narrowed) image.
Pair widen(Pair lowOut, Pair midHigh, double width) {
  // The mean m is untouched, so widening leaves the mono sum as it was.
  const double m = laneSum(midHigh) * 0.5;
  const double s = (midHigh[0] - midHigh[1]) * 0.5 * width;
  return lowOut + Pair{m + s, m - s};
}

Pair outputSaturation(DriveState& st, Pair x) {
  return x + (tanhSatPair(x, st.satOut, st.shape.lift) - x) * load(st.shape.outMix);
}

void updateMakeupTarget(DriveState& st) {
  // rmsIn and rmsOut hold mean squares, hence the root: 0.04 against 0.09 gives about 0.67. Near
  // silence the target falls back to 1 instead of chasing noise.
  const double ratio = std::sqrt((st.rmsIn + 1e-12) / (st.rmsOut + 1e-12));
  const bool measurable = std::isfinite(ratio) && st.rmsIn > kDriveRmsFloor && st.rmsOut > kDriveRmsFloor;
  st.makeupTarget = measurable ? static_cast<float>(std::clamp(ratio, 0.65, 1.35)) : 1.0f;
}

double meanSquare(Pair v) { return laneSum(v * v) * 0.5; }

// About 5 Hz.
Pair blockDc(DrivePair& memory, Pair x, Pair r) {
  const Pair dc = load(memory);
  const Pair y = x - dc;
  // One cell holds x - r y, which makes the next output x' - x + r y.
  store(memory, x - y * r);
  return y;
}

}  // namespace

// Also drops the cached coefficients and shape, not just the filter memories.
void resetDrive(DriveState& state) { state = DriveState{}; }

void driveProcess(DriveState& st, float& left, float& right, float amount, float hostRate) {
  // Written as a negation so that a NaN amount bypasses too. Bypass leaves the state frozen.
  if (!(amount > kDriveBypassAmount)) {
    if (!std::isfinite(left)) left = 0.0f;
    if (!std::isfinite(right)) right = 0.0f;
    return;
  }
  const Pair raw{left, right};
  // The comparison is false for NaN and infinity, so only the offending lane becomes 0.
  const Pair in = select(absolute(raw) < both(std::numeric_limits<double>::infinity()), raw, both(0.0));
  const float fs = hostRate > 1000.0f ? hostRate : kDriveFallbackRate;
  if (std::fabs(fs - st.cachedRate) > 1.0f) computeCoefficients(st, fs);
  if (amount != st.shape.amount) shapeDrive(st.shape, amount);
  const double g = st.shape.g;

  const Bands bands = splitBands(st, in);
  followBandEnvelopes(st, bands);
  // The small constant keeps silence from dividing by zero; all shares are then 0.
  const float inverseSum = 1.0f / (st.envLow + st.envMid + st.envHigh + 0.00001f);
  const float lowShare = st.envLow * inverseSum;
  const float brightness = 1.9f * st.envHigh * inverseSum + 0.45f * (1.0f - lowShare);
  // The target lies between 650 and 1750 Hz, approached over about 500 samples.
  st.tiltHz += (std::min(brightness, 1.0f) * 1100.0f + 650.0f - st.tiltHz) * 0.002f;
  // Taken before the counter moves, so the tangent and square root run once per interval.
  const bool retuneTick = st.sampleCounter == 0;
  static_assert((kDriveRetuneInterval & (kDriveRetuneInterval - 1)) == 0, "a mask instead of a division");
  st.sampleCounter = (st.sampleCounter + 1) & (kDriveRetuneInterval - 1);
  if (retuneTick) retuneTilt(st);

  // The drive stays at 1 or more, as tanhSatPair requires.
  const Pair lowOut = lowBand(st, bands.low, 1.0 + g * (0.48 + 0.16 * lowShare));
  const Pair midHigh = midBand(st, bands.mid) + highBand(st, bands.high);
  const Pair out = outputSaturation(st, widen(lowOut, midHigh, st.shape.width));

  st.rmsIn += (meanSquare(in) - st.rmsIn) * st.rmsCoef;
  // Measured before makeup is applied, so the gain never feeds back into its own target.
  st.rmsOut += (meanSquare(out) - st.rmsOut) * st.rmsCoef;
  if (retuneTick) updateMakeupTarget(st);
  st.makeup += (st.makeupTarget - st.makeup) * 1.5f * st.rmsCoef;
  if (!std::isfinite(st.makeup)) st.makeup = 1.0f;
  // Makeup fades in with g: 1.2 at g = 0.4125 applies about 1.08.
  const double applied = 1.0 + (st.makeup - 1.0) * g;

  const Pair y = blockDc(st.dc, out * applied, load(st.lanes.dcR));
  left = static_cast<float>(y[0]);
  right = static_cast<float>(y[1]);
  if (!std::isfinite(left) || !std::isfinite(right)) {
    // A non-finite output may have lodged in the filter memories, so everything restarts; a lane
    // that is still finite is passed on.
    resetDrive(st);
    if (!std::isfinite(left)) left = 0.0f;
    if (!std::isfinite(right)) right = 0.0f;
  }
}
