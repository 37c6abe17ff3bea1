// The drive's stages for one sample, as its passes over a chunk run them (drive.cpp). The filters
// and followers update their memories as one multiply-add each, so that from one sample to the
// next only a short chain of operations waits on another.
#pragma once

#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/master/double_pair.h"
#include "engine/master/drive.h"
#include "engine/master/drive_saturator.h"

// Four floats: the band envelopes side by side, or one of them at four samples.
struct FloatQuad {
  __m128 lanes;
};

inline FloatQuad quad(float v) { return {_mm_set1_ps(v)}; }
inline FloatQuad operator+(FloatQuad a, FloatQuad b) { return {_mm_add_ps(a.lanes, b.lanes)}; }
inline FloatQuad operator-(FloatQuad a, FloatQuad b) { return {_mm_sub_ps(a.lanes, b.lanes)}; }
inline FloatQuad operator*(FloatQuad a, FloatQuad b) { return {_mm_mul_ps(a.lanes, b.lanes)}; }
inline FloatQuad operator/(FloatQuad a, FloatQuad b) { return {_mm_div_ps(a.lanes, b.lanes)}; }
// As std::min(a, limit) lane by lane: limit where limit < a, else a, NaN included.
inline FloatQuad lowerOf(FloatQuad a, float limit) { return {_mm_min_ps(_mm_set1_ps(limit), a.lanes)}; }

inline FloatQuad load(const DriveEnvelopes& e) { return {_mm_load_ps(&e.low)}; }
inline void store(DriveEnvelopes& e, FloatQuad v) { _mm_store_ps(&e.low, v.lanes); }

// The bypass and a drive that had to start over pass nothing non-finite on.
inline void silenceNonFinite(float& left, float& right) {
  if (!std::isfinite(left)) left = 0.0f;
  if (!std::isfinite(right)) right = 0.0f;
}

// Non-finite inputs become 0.
inline Pair finiteDriveInputs(float left, float right) {
  const Pair raw{left, right};
  return select(absolute(raw) < both(std::numeric_limits<double>::infinity()), raw, both(0.0));
}

// Filter memories as values while a loop runs, so they stay in registers: a memory that went
// through the stack each sample would add a store-to-load delay to every recursion.
struct DriveSplitMemory {
  Pair low1, low2;  // the two cascaded one-poles at 140 Hz
  Pair mid1, mid2;  // and the two at 3000 Hz
};

inline DriveSplitMemory loadSplit(const DriveState& st) {
  return {load(st.split140[0]), load(st.split140[1]), load(st.split3000[0]), load(st.split3000[1])};
}

inline void storeSplit(DriveState& st, const DriveSplitMemory& m) {
  store(st.split140[0], m.low1);
  store(st.split140[1], m.low2);
  store(st.split3000[0], m.mid1);
  store(st.split3000[1], m.mid2);
}

struct DriveSvfMemory {
  Pair ic1, ic2;
};

inline DriveSvfMemory loadSvf(const DriveSvf& f) { return {load(f.ic1), load(f.ic2)}; }

inline void storeSvf(DriveSvf& f, const DriveSvfMemory& m) {
  store(f.ic1, m.ic1);
  store(f.ic2, m.ic2);
}

// Trapezoidal one-pole low-pass: the output lies halfway between the memory and its update.
[[gnu::always_inline]] inline Pair driveLowPass(Pair& s, Pair x, const DriveOnePoleLanes& c) {
  const Pair last = s;
  s = load(c.keep) * last + load(c.gain) * x;
  return (last + s) * 0.5;
}

// Trapezoidal state-variable band-pass; ic1 and ic2 each follow from the last ones in a
// multiply and two adds.
[[gnu::always_inline]] inline Pair driveBandPass(DriveSvfMemory& f, Pair x, const DriveBandPassLanes& c) {
  const Pair ic1 = f.ic1;
  const Pair ic2 = f.ic2;
  const Pair u = x - ic2;
  f.ic1 = load(c.twoA) * u + load(c.ic1Keep) * ic1;
  f.ic2 = load(c.ic2Keep) * ic2 + (load(c.twoGA) * x + load(c.twoA) * ic1);
  return load(c.a) * u + load(c.inverse) * ic1;
}

// The low band and what is left above it; the mid band from that rest, and the high band is the
// rest of the rest, so the three bands add up to the input (up to rounding).
struct DriveLowSplit {
  Pair low;
  Pair rest;
};

[[gnu::always_inline]] inline DriveLowSplit splitLowBand(DriveSplitMemory& m, const DriveCoefficientLanes& lanes,
                                                         Pair x) {
  const Pair low = driveLowPass(m.low2, driveLowPass(m.low1, x, lanes.lowPass140), lanes.lowPass140);
  return {low, x - low};
}

[[gnu::always_inline]] inline Pair splitMidBand(DriveSplitMemory& m, const DriveCoefficientLanes& lanes, Pair rest) {
  return driveLowPass(m.mid2, driveLowPass(m.mid1, rest, lanes.lowPass3000), lanes.lowPass3000);
}

// Each band's mean level over the channels, in the envelopes' lanes.
[[gnu::always_inline]] inline FloatQuad bandMeans(Pair low, Pair mid, Pair high) {
  const Pair lowMid = lowLanes(absolute(low), absolute(mid)) + highLanes(absolute(low), absolute(mid));
  const Pair highTwice = absolute(high) + swapped(absolute(high));
  return {_mm_movelh_ps(_mm_cvtpd_ps((lowMid * 0.5).lanes), _mm_cvtpd_ps((highTwice * 0.5).lanes))};
}

inline double meanSquare(Pair v) { return laneSum(v * v) * 0.5; }

// What the level followers and the DC blocker read of the drive's coefficients, taken into values
// once per pass: a pass's stores could alias the state's own fields, which would then be read
// again at every sample.
struct DriveLevelRates {
  double rmsKeep;
  double rmsCoef;
  float makeupRate;
  double g;
  Pair dcPass;
  Pair dcR;
};

inline DriveLevelRates levelRates(const DriveState& st) {
  return {st.rmsKeep, st.rate.rmsCoef, st.makeupRate, st.shape.g, load(st.lanes.dcPass), load(st.lanes.dcR)};
}

// Band envelopes and the input's mean square.
[[gnu::always_inline]] inline void followDriveEnvelopes(FloatQuad& env, double& rmsIn, const DriveLevelRates& rates,
                                                        FloatQuad means, Pair in) {
  env = env + (means - env) * FloatQuad{_mm_setr_ps(0.0025f, 0.0025f, 0.0035f, 0.0035f)};
  rmsIn = rmsIn * rates.rmsKeep + meanSquare(in) * rates.rmsCoef;
}

// What the envelopes' balance sets, at four samples: the low band's share, which sets the low
// saturator's k, and where the presence frequency heads.
struct DriveBalance {
  FloatQuad lowShare;
  FloatQuad tiltTarget;
};

[[gnu::always_inline]] inline DriveBalance driveBalance(FloatQuad envLow, FloatQuad envMid, FloatQuad envHigh) {
  const FloatQuad inverseSum = quad(1.0f) / (envLow + envMid + envHigh + quad(0.00001f));
  const FloatQuad lowShare = envLow * inverseSum;
  const FloatQuad brightness = quad(1.9f) * envHigh * inverseSum + quad(0.45f) * (quad(1.0f) - lowShare);
  return {lowShare, lowerOf(brightness, 1.0f) * quad(1100.0f) + quad(650.0f)};
}

inline Pair lowSaturatorK(const DriveShape& sh, Pair lowShare) { return 1.0 + sh.g * (0.48 + 0.16 * lowShare); }

// The high band's lift, damped as its envelope grows.
inline Pair highBandScale(const DriveShape& sh, Pair envHigh) {
  return sh.lift.k / (1.0 + sh.highDamping * envHigh);
}

inline void glideTilt(float& tiltHz, float target) { tiltHz += (target - tiltHz) * 0.002f; }

static_assert((kDriveRetuneInterval & (kDriveRetuneInterval - 1)) == 0, "a mask instead of a division");

// The retune counter after the given number of samples.
inline int advancedDriveCounter(int counter, int samples) { return (counter + samples) & (kDriveRetuneInterval - 1); }

// A band before its saturator: the dry signal the saturated one is blended with, and what the
// saturator takes.
struct DriveSaturatorFeed {
  Pair dry;
  Pair in;
};

inline Pair blend(Pair dry, Pair wet, const DrivePair& amount) { return dry + (wet - dry) * load(amount); }

// Both sides move toward the mono low end; the saturator gets the even curvature added.
[[gnu::always_inline]] inline DriveSaturatorFeed driveLowFeed(const DriveShape& sh, Pair low) {
  const double lowMono = laneSum(low) * 0.5;
  const Pair x = low + (lowMono - low) * load(sh.lowPull);
  return {x, x + load(sh.lowCurve) * x * x};
}

// A 290 Hz cut, then a lift at the presence frequency for the saturator.
[[gnu::always_inline]] inline DriveSaturatorFeed driveMidFeed(DriveSvfMemory& band290, DriveSvfMemory& bandTilt,
                                                              const DriveShape& sh, const DriveBandPassLanes& lanes290,
                                                              const DriveBandPassLanes& lanesTilt, Pair mid) {
  const Pair bp290 = driveBandPass(band290, mid, lanes290);
  const Pair x = mid - load(sh.midCut) * bp290;
  const Pair bpTilt = driveBandPass(bandTilt, x, lanesTilt);
  return {x, x + load(sh.midCut) * bpTilt};
}

// Lifted, and damped as the high envelope grows.
[[gnu::always_inline]] inline Pair driveHighMix(const DriveShape& sh, Pair high, Pair saturated, double scale) {
  return blend(high, saturated, sh.highMix) * scale;
}

// Side of mid and high widened; the low end keeps its own (narrowed) image.
[[gnu::always_inline]] inline Pair driveWiden(Pair lowOut, Pair midHigh, double width) {
  const double m = laneSum(midHigh) * 0.5;
  const double s = (midHigh[0] - midHigh[1]) * 0.5 * width;
  return lowOut + Pair{m + s, m - s};
}

inline float makeupTargetFor(double rmsIn, double rmsOut) {
  const double ratio = std::sqrt((rmsIn + 1e-12) / (rmsOut + 1e-12));
  const bool measurable = std::isfinite(ratio) && rmsIn > kDriveRmsFloor && rmsOut > kDriveRmsFloor;
  return measurable ? static_cast<float>(std::clamp(ratio, 0.65, 1.35)) : 1.0f;
}

// The level match's followers and the DC blocker's memory, as values while a loop runs.
struct DriveLevelMatch {
  double rmsOut;
  float makeup;
  float makeupTarget;
  Pair dc;
};

inline DriveLevelMatch loadLevelMatch(const DriveState& st) {
  return {st.rmsOut, st.makeup, st.makeupTarget, load(st.dc)};
}

inline void storeLevelMatch(DriveState& st, const DriveLevelMatch& m) {
  st.rmsOut = m.rmsOut;
  st.makeup = m.makeup;
  st.makeupTarget = m.makeupTarget;
  store(st.dc, m.dc);
}

// About 5 Hz.
[[gnu::always_inline]] inline Pair blockDc(Pair& dc, Pair x, const DriveLevelRates& rates) {
  const Pair last = dc;
  dc = x * rates.dcPass + last * rates.dcR;
  return x - last;
}

// Level match and DC blocker. rmsIn: the input's mean square after this sample, read on the tick.
[[gnu::always_inline]] inline Pair driveBack(DriveLevelMatch& m, const DriveLevelRates& rates, Pair out,
                                             bool retuneTick, double rmsIn) {
  m.rmsOut = m.rmsOut * rates.rmsKeep + meanSquare(out) * rates.rmsCoef;
  if (retuneTick) m.makeupTarget = makeupTargetFor(rmsIn, m.rmsOut);
  // Single precision: the difference form, whose rounding shrinks as the makeup settles.
  m.makeup += (m.makeupTarget - m.makeup) * rates.makeupRate;
  if (!std::isfinite(m.makeup)) m.makeup = 1.0f;
  const double applied = 1.0 + (m.makeup - 1.0) * rates.g;
  return blockDc(m.dc, out * applied, rates);
}
