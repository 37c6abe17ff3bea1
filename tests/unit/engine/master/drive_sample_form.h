// The drive one sample at a time, written plainly: one channel and one step after another, in
// scalar doubles and floats, with the saturators' scalar form tanhSat. It makes each operation the
// drive's block form makes, in the same order, so the block form must give its output bits
// exactly, however a stream is cut into blocks. Where master_bus_reference.h states the drive's
// formulas, this states its arithmetic: the filters' multiply-add forms and the table's tanh.
#pragma once

#include <algorithm>
#include <cmath>

#include "engine/master/drive.h"
#include "engine/master/ln_cosh.h"
#include "engine/master/tanh_saturators.h"
#include "shared/sample_rate.h"

namespace drive_sample_form {

// Both memories at zero is the filter at rest. For a constant input ic1 settles at 0 and ic2 at
// the input, which makes the band-pass output 0.
struct Svf {
  double ic1 = 0.0, ic2 = 0.0;
};

// Holds what belongs to one side. Whatever is measured over both sides together lives in Drive.
struct Channel {
  double split140[2] = {0.0, 0.0};  // two cascaded one-poles
  double split3000[2] = {0.0, 0.0};
  Svf band290, bandTilt;
  double satLow = 0.0, satMid = 0.0, satHigh = 0.0, satOut = 0.0;  // the saturators' previous inputs
  double dc = 0.0;
};

// The initial values double as the reset state, since drive() assigns Drive{} when an output is
// not finite.
struct Drive {
  Channel channel[2];
  float envLow = 0.0f, envMid = 0.0f, envHigh = 0.0f;
  float tiltHz = kDriveTiltStartHz;
  double rmsIn = kDriveRmsFloor, rmsOut = kDriveRmsFloor;
  float makeup = 1.0f, makeupTarget = 1.0f;
  // A working rate lies more than 1 Hz from -1, so the first sample above the bypass amount fills
  // rate and tilt before they are read.
  float cachedRate = -1.0f;  // -1: no coefficients yet
  DriveRateCoefficients rate;
  DriveTiltCoefficients tilt;
  int sampleCounter = 0;
};

// Trapezoidal one-pole low-pass, its memory updated as (1 - 2c) s + 2c x.
inline double lowPass(double& s, double x, float c) {
  // The old memory is kept because the output is the mean of old and new. From s = 0 with x = 1
  // and c = 0.01, s becomes 0.02 and 0.01 is returned; once s equals x, x passes unchanged.
  const double last = s;
  s = (1.0 - 2.0 * c) * last + (2.0 * c) * x;
  return (last + s) * 0.5;
}

// Trapezoidal state-variable band-pass with prewarped gain g and 1 / its denominator.
inline double bandPass(Svf& f, double x, float g, float inverseDenominator) {
  const double a = static_cast<double>(g) * inverseDenominator;
  // Both memories are read before either is written, because the new ic2 needs the old ic1.
  const double ic1 = f.ic1, ic2 = f.ic2;
  const double u = x - ic2;
  f.ic1 = (2.0 * a) * u + (2.0 * inverseDenominator - 1.0) * ic1;
  f.ic2 = (1.0 - 2.0 * g * a) * ic2 + ((2.0 * g * a) * x + (2.0 * a) * ic1);
  return a * u + static_cast<double>(inverseDenominator) * ic1;
}

// Moves the envelope a fraction of the way to the mean magnitude of both channels. From 0 with
// 0.4, -0.2 and rate 0.0025 the mean is 0.3 and the result 0.00075.
inline float follow(float envelope, double a, double b, float rate) {
  return envelope + (static_cast<float>((std::fabs(a) + std::fabs(b)) * 0.5) - envelope) * rate;
}

inline double meanSquare(double a, double b) { return (a * a + b * b) * 0.5; }

// Mean squares of 0.04 in and 0.16 out give a ratio of 0.5, held to 0.65. A mean still at the
// floor, or a non-finite ratio, gives a gain of 1 instead.
inline float makeupTargetFor(double rmsIn, double rmsOut) {
  const double ratio = std::sqrt((rmsIn + 1e-12) / (rmsOut + 1e-12));
  const bool measurable = std::isfinite(ratio) && rmsIn > kDriveRmsFloor && rmsOut > kDriveRmsFloor;
  return measurable ? static_cast<float>(std::clamp(ratio, 0.65, 1.35)) : 1.0f;
}

inline void drive(Drive& st, float& left, float& right, float amount, float hostRate) {
  // Written as a negation so that a NaN amount is bypassed too. Bypass returns before any state
  // changes.
  if (!(amount > kDriveBypassAmount)) {
    if (!std::isfinite(left)) left = 0.0f;
    if (!std::isfinite(right)) right = 0.0f;
    return;
  }
  const double in[2] = {std::isfinite(left) ? left : 0.0, std::isfinite(right) ? right : 0.0};
  const float fs = workingRate(hostRate);
  // Small rate wobble keeps the coefficients. A real change remakes the tilt as well, since it
  // depends on the rate, but leaves the filter memories alone.
  if (std::fabs(fs - st.cachedRate) > 1.0f) {
    st.cachedRate = fs;
    st.rate = driveRateCoefficients(fs);
    st.tilt = driveTiltCoefficients(st.tiltHz, fs);
  }
  const float d = std::min(amount, 1.0f);
  // An amount of 0.5 gives g = 0.0875 + 0.325 = 0.4125, and 1 gives 1.
  const double g = 0.35f * d * d + 0.65f * d;
  const double rmsCoef = st.rate.rmsCoef, rmsKeep = 1.0 - rmsCoef;

  double low[2], mid[2], high[2];
  for (int c = 0; c < 2; ++c) {
    Channel& ch = st.channel[c];
    low[c] = lowPass(ch.split140[1], lowPass(ch.split140[0], in[c], st.rate.c140), st.rate.c140);
    // Each band is taken from what the previous split left over, so low, mid and high add up to
    // the input again, apart from rounding.
    const double rest = in[c] - low[c];
    mid[c] = lowPass(ch.split3000[1], lowPass(ch.split3000[0], rest, st.rate.c3000), st.rate.c3000);
    high[c] = rest - mid[c];
  }
  st.envLow = follow(st.envLow, low[0], low[1], 0.0025f);
  st.envMid = follow(st.envMid, mid[0], mid[1], 0.0025f);
  st.envHigh = follow(st.envHigh, high[0], high[1], 0.0035f);
  st.rmsIn = st.rmsIn * rmsKeep + meanSquare(in[0], in[1]) * rmsCoef;
  // The small constant keeps the division finite in silence. All shares are then 0, brightness is
  // 0.45 and tiltHz heads for 0.45 * 1100 + 650 = 1145.
  const float inverseSum = 1.0f / (st.envLow + st.envMid + st.envHigh + 0.00001f);
  const float lowShare = st.envLow * inverseSum;
  const float brightness = 1.9f * st.envHigh * inverseSum + 0.45f * (1.0f - lowShare);
  st.tiltHz += (std::min(brightness, 1.0f) * 1100.0f + 650.0f - st.tiltHz) * 0.002f;
  // The tick is read before the counter advances, so a fresh state retunes on its first sample.
  // The makeup target below uses the same tick.
  const bool retuneTick = st.sampleCounter == 0;
  st.sampleCounter = (st.sampleCounter + 1) % kDriveRetuneInterval;
  if (retuneTick) st.tilt = driveTiltCoefficients(st.tiltHz, st.cachedRate);

  const double kLow = 1.0 + g * (0.48 + 0.16 * lowShare);
  const double highScale = (1.0 + 0.16 * g) / (1.0 + 1.9 * g * st.envHigh);
  const double lowMono = (low[0] + low[1]) * 0.5;
  double lowOut[2], midHigh[2];
  for (int c = 0; c < 2; ++c) {
    Channel& ch = st.channel[c];
    // Pulls the low band towards mono. At g = 1, lows of 0.4 and 0.2 become 0.355 and 0.245.
    const double x = low[c] + (lowMono - low[c]) * (0.45 * g);
    lowOut[c] = x + (tanhSat(x + (0.09 * g) * x * x, ch.satLow, kLow) - x) * (0.6 * g);

    const double m = mid[c] - (0.14 * g) * bandPass(ch.band290, mid[c], st.rate.g290, st.rate.d290Inverse);
    // The tilt band runs on m, after the 290 cut, and its lift reaches the output only through the
    // saturator; the unsaturated share stays m.
    const double lifted = m + (0.14 * g) * bandPass(ch.bandTilt, m, st.tilt.g, st.tilt.dInverse);
    const double midOut = m + (tanhSat(lifted, ch.satMid, 1.0 + 0.65 * g) - m) * (0.5 * g);

    const double highSat = tanhSat(high[c], ch.satHigh, 1.0 + 0.55 * g);
    midHigh[c] = midOut + (high[c] + (highSat - high[c]) * (0.55 * g)) * highScale;
  }
  const double m = (midHigh[0] + midHigh[1]) * 0.5;
  // Only the side part is widened. Equal channels make s zero, so mono stays mono.
  const double s = (midHigh[0] - midHigh[1]) * 0.5 * (1.0 + 0.18 * g);
  double out[2] = {lowOut[0] + (m + s), lowOut[1] + (m - s)};
  for (int c = 0; c < 2; ++c) {
    out[c] = out[c] + (tanhSat(out[c], st.channel[c].satOut, 1.0 + 0.16 * g) - out[c]) * (0.4 * g);
  }

  // Measured before the makeup gain is applied, so the gain does not feed back into its own
  // target.
  st.rmsOut = st.rmsOut * rmsKeep + meanSquare(out[0], out[1]) * rmsCoef;
  if (retuneTick) st.makeupTarget = makeupTargetFor(st.rmsIn, st.rmsOut);
  st.makeup += (st.makeupTarget - st.makeup) * (1.5f * st.rate.rmsCoef);
  if (!std::isfinite(st.makeup)) st.makeup = 1.0f;
  const double applied = 1.0 + (st.makeup - 1.0) * g;
  float y[2];
  for (int c = 0; c < 2; ++c) {
    const double x = out[c] * applied;
    const double last = st.channel[c].dc;
    st.channel[c].dc = x * (1.0 - st.rate.dcR) + last * st.rate.dcR;
    // Subtracts the memory from before this sample, so a step passes whole at first and then fades
    // as dc climbs towards it.
    y[c] = static_cast<float>(x - last);
  }
  left = y[0];
  right = y[1];
  if (!std::isfinite(left) || !std::isfinite(right)) {
    // Clears everything, including cachedRate, so the next active sample remakes the coefficients.
    // A channel that is still finite keeps its output.
    st = Drive{};
    if (!std::isfinite(left)) left = 0.0f;
    if (!std::isfinite(right)) right = 0.0f;
  }
}

}  // namespace drive_sample_form
