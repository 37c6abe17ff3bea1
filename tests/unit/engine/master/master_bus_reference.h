// The master chain written plainly, one channel and one step at a time, with the C runtime's
// transcendentals: the reference the optimised drive, glue and clipper are held to. The drive's
// rate coefficients and the clipper's state handling and output limit are the engine's own; the
// per-sample formulas are written out here.
#pragma once

#include <algorithm>
#include <cmath>

#include "engine/master/drive.h"
#include "engine/master/ln_cosh.h"
#include "engine/master/safety_clip.h"
#include "shared/sample_rate.h"

namespace reference {

using MidpointTanh = double (*)(double);

// The single-precision library tanh of the formulas as they were first written.
inline double libraryTanh(double u) { return static_cast<double>(std::tanh(static_cast<float>(u))); }
// Stays in double throughout, so it adds none of the float rounding that libraryTanh brings into
// the midpoint form.
inline double exactTanh(double u) { return std::tanh(u); }

// Averages tanh(k u) / k over the straight path from the previous input p to x, using its
// antiderivative lnCosh(k u) / k^2, which reduces aliasing. The state is the previous input, so
// each place that saturates needs a state of its own, called once per sample. A non-finite input
// returns 0 and restarts the path from 0.
inline double tanhSat(double x, double& state, double k, MidpointTanh midpointTanh) {
  if (!std::isfinite(x)) {
    state = 0.0;
    return 0.0;
  }
  const double p = std::isfinite(state) ? state : 0.0;
  k = std::max(k, 0.05);
  const double mid = (x + p) * 0.5;
  const double step = x - p;
  double y;
  // For a tiny step the quotient would divide the rounding error of two nearly equal logarithms by
  // almost 0, and by 0 itself for a held input. The curve's value at the midpoint stands in for
  // the average.
  if (std::fabs(step) < 0.0001) {
    y = midpointTanh(k * mid) / k;
  } else {
    y = (lnCosh(k * x) - lnCosh(k * p)) * (1.0 / (k * k * step));
  }
  state = x;
  // Only the bend away from the straight line is averaged; adding x - mid gives the linear part
  // back without the averaging's half-sample delay. With k = 1, p = 0 and x = 1, y is 0.4338 and
  // the result 0.9338.
  const double result = y - mid + x;
  return std::isfinite(result) ? result : 0.0;
}

struct Svf {
  double ic1 = 0.0, ic2 = 0.0;
};

// One channel's memories, with all zeros as the rest state. Each split pair holds two cascaded
// poles, and each sat value is the previous input of one tanhSat call, so none may be shared.
struct DriveChannel {
  double split140[2] = {0.0, 0.0};
  double split3000[2] = {0.0, 0.0};
  Svf band290, bandTilt;
  double satLow = 0.0, satMid = 0.0, satHigh = 0.0, satOut = 0.0;
  double dc = 0.0;
};

// State for one stereo stream. The envelopes, tilt and makeup are common to both channels, so the
// two get the same band balance and gain and the stereo image does not wander.
struct Drive {
  MidpointTanh midpointTanh = libraryTanh;  // the tanh of the saturators' midpoint form
  DriveChannel channel[2];
  float envLow = 0.0f, envMid = 0.0f, envHigh = 0.0f;
  float tiltHz = 980.0f;
  // Mean squares, not roots; the square root is taken when the makeup ratio is formed.
  double rmsIn = 0.0000001, rmsOut = 0.0000001;
  float makeup = 1.0f, makeupTarget = 1.0f;
  // Any positive working rate is more than 1 away from -1, so the first driven sample computes the
  // coefficients.
  float cachedRate = -1.0f;
  DriveRateCoefficients rate;
  DriveTiltCoefficients tilt;
  int sampleCounter = 0;
};

// Trapezoidal one-pole: the output lies halfway between the old state s and the new one, s + 2v. A
// constant input ends with v = 0, so it passes at unit gain.
inline double lowPass(double& s, double x, double c) {
  const double v = (x - s) * c;
  const double y = s + v;
  s = y + v;
  return y;
}

// Solves the trapezoidal state-variable step directly, which holds only if inverseDenominator is 1
// / (1 + g (g + damping)) for the same g and damping.
inline double bandPass(Svf& f, double x, double g, double damping, double inverseDenominator) {
  const double bp = g * (x - (g + damping) * f.ic1 - f.ic2) * inverseDenominator + f.ic1;
  f.ic1 = 2.0 * bp - f.ic1;
  f.ic2 = 2.0 * (g * bp + f.ic2) - f.ic2;
  return bp;
}

inline void drive(Drive& st, float& left, float& right, float amount, float hostRate) {
  // The negated comparison sends a NaN amount to the bypass too. The return comes before st is
  // touched, so the filters resume from where they stopped.
  if (!(amount > 0.001f)) {
    if (!std::isfinite(left)) left = 0.0f;
    if (!std::isfinite(right)) right = 0.0f;
    return;
  }
  const double in[2] = {std::isfinite(left) ? left : 0.0, std::isfinite(right) ? right : 0.0};
  const float fs = workingRate(hostRate);
  const float d = std::min(amount, 1.0f);
  // Bends the amount while keeping its ends: 0 gives 0, 0.5 gives 0.4125 and 1 gives 1.
  const double g = 0.35f * d * d + 0.65f * d;
  if (std::fabs(fs - st.cachedRate) > 1.0f) {
    st.cachedRate = fs;
    st.rate = driveRateCoefficients(fs);
    st.tilt = driveTiltCoefficients(st.tiltHz, fs);
  }

  double low[2], mid[2], high[2];
  for (int c = 0; c < 2; ++c) {
    DriveChannel& ch = st.channel[c];
    low[c] = lowPass(ch.split140[1], lowPass(ch.split140[0], in[c], st.rate.c140), st.rate.c140);
    // Taking each band as what the previous split left over makes low + mid + high equal the
    // input, apart from rounding.
    const double rest = in[c] - low[c];
    mid[c] = lowPass(ch.split3000[1], lowPass(ch.split3000[0], rest, st.rate.c3000), st.rate.c3000);
    high[c] = rest - mid[c];
  }
  st.envLow += (static_cast<float>((std::fabs(low[0]) + std::fabs(low[1])) * 0.5) - st.envLow) * 0.0025f;
  st.envMid += (static_cast<float>((std::fabs(mid[0]) + std::fabs(mid[1])) * 0.5) - st.envMid) * 0.0025f;
  st.envHigh += (static_cast<float>((std::fabs(high[0]) + std::fabs(high[1])) * 0.5) - st.envHigh) * 0.0035f;
  // The small constant keeps the division finite in silence. There both shares are 0, brightness
  // is 0.45 and the tilt heads for 1145 Hz; pure lows pull it towards 650 Hz, and the cap holds it
  // to 1750 Hz.
  const float inverseSum = 1.0f / (st.envLow + st.envMid + st.envHigh + 0.00001f);
  const float lowShare = st.envLow * inverseSum;
  const float brightness = 1.9f * st.envHigh * inverseSum + 0.45f * (1.0f - lowShare);
  st.tiltHz += (std::min(brightness, 1.0f) * 1100.0f + 650.0f - st.tiltHz) * 0.002f;
  // Read before the counter advances, so it is true on the first driven sample and each 16th after
  // it. The makeup target below uses the same tick.
  const bool retuneTick = st.sampleCounter == 0;
  st.sampleCounter = (st.sampleCounter + 1) % 16;
  if (retuneTick) st.tilt = driveTiltCoefficients(st.tiltHz, st.cachedRate);

  const double kLow = 1.0 + g * (0.48 + 0.16 * lowShare);
  const double lowMono = (low[0] + low[1]) * 0.5;
  double lowOut[2], midHigh[2];
  for (int c = 0; c < 2; ++c) {
    DriveChannel& ch = st.channel[c];
    const double x = low[c] + (lowMono - low[c]) * (0.45 * g);
    // The squared term makes the curve lopsided, which adds even harmonics and an offset; the DC
    // blocker at the end removes the offset.
    lowOut[c] = x + (tanhSat(x + (0.09 * g) * x * x, ch.satLow, kLow, st.midpointTanh) - x) * (0.6 * g);

    const double bp290 = bandPass(ch.band290, mid[c], st.rate.g290, 1.56, st.rate.d290Inverse);
    const double m = mid[c] - (0.14 * g) * bp290;
    const double bpTilt = bandPass(ch.bandTilt, m, st.tilt.g, 1.3, st.tilt.dInverse);
    const double midOut = m + (tanhSat(m + (0.14 * g) * bpTilt, ch.satMid, 1.0 + 0.65 * g, st.midpointTanh) - m) * (0.5 * g);

    // Loud highs are turned down: at g = 1 and envHigh = 0.5 the scale is 1.16 / 1.95, about 0.59.
    const double scale = (1.0 + 0.16 * g) / (1.0 + 1.9 * g * st.envHigh);
    const double highSat = tanhSat(high[c], ch.satHigh, 1.0 + 0.55 * g, st.midpointTanh);
    midHigh[c] = midOut + (high[c] + (highSat - high[c]) * (0.55 * g)) * scale;
  }
  const double m = (midHigh[0] + midHigh[1]) * 0.5;
  const double s = (midHigh[0] - midHigh[1]) * 0.5 * (1.0 + 0.18 * g);
  double out[2] = {lowOut[0] + (m + s), lowOut[1] + (m - s)};
  for (int c = 0; c < 2; ++c) {
    out[c] = out[c] + (tanhSat(out[c], st.channel[c].satOut, 1.0 + 0.16 * g, st.midpointTanh) - out[c]) * (0.4 * g);
  }

  // The output is measured before makeup is applied, so the makeup gain never feeds back into its
  // own measurement.
  st.rmsIn += ((in[0] * in[0] + in[1] * in[1]) * 0.5 - st.rmsIn) * st.rate.rmsCoef;
  st.rmsOut += ((out[0] * out[0] + out[1] * out[1]) * 0.5 - st.rmsOut) * st.rate.rmsCoef;
  if (retuneTick) {
    // An output at twice the input's amplitude gives a ratio of 0.5, which the clamp raises to
    // 0.65. Near silence the ratio means little, so the target falls back to 1.
    const double ratio = std::sqrt((st.rmsIn + 1e-12) / (st.rmsOut + 1e-12));
    const bool measurable = std::isfinite(ratio) && st.rmsIn > 0.0000001 && st.rmsOut > 0.0000001;
    st.makeupTarget = measurable ? static_cast<float>(std::clamp(ratio, 0.65, 1.35)) : 1.0f;
  }
  st.makeup += (st.makeupTarget - st.makeup) * 1.5f * st.rate.rmsCoef;
  if (!std::isfinite(st.makeup)) st.makeup = 1.0f;
  const double applied = 1.0 + (st.makeup - 1.0) * g;

  float y[2];
  for (int c = 0; c < 2; ++c) {
    const double x = out[c] * applied;
    // DC blocker: since dc keeps x - v * R, the next output is the change in x plus R times the
    // last output.
    const double v = x - st.channel[c].dc;
    st.channel[c].dc = x - v * st.rate.dcR;
    y[c] = static_cast<float>(v);
  }
  left = y[0];
  right = y[1];
  // A non-finite result would stay in the filters and envelopes, so the whole state starts again.
  // The chosen midpoint tanh is a setting and is carried over.
  if (!std::isfinite(left) || !std::isfinite(right)) {
    const MidpointTanh midpointTanh = st.midpointTanh;
    st = Drive{};
    st.midpointTanh = midpointTanh;
    if (!std::isfinite(left)) left = 0.0f;
    if (!std::isfinite(right)) right = 0.0f;
  }
}

struct GlueChannel {
  float low = 0.0f, dc = 0.0f;
};

// Adds some of the low-passed signal, bends the sum through two soft curves and removes DC. An
// amount of 0 is not a bypass: e, f and h are then still 0.0064, 0.012 and 0.06.
inline float glue(GlueChannel& channel, float x, float amount, float hostRate) {
  const float a = std::clamp(amount, 0.0f, 1.0f);
  const float e = (a + 0.2f) * 0.032f, f = (a + 0.2f) * 0.06f, h = 0.28f * a + 0.06f;
  const float fs = workingRate(hostRate);
  const float r = 1.0f - 31.415926f / fs;
  // Values beyond 32 count as faults and become silence rather than being clipped, which keeps
  // them out of the low-pass memory.
  if (!std::isfinite(x) || std::fabs(x) > 32.0f) x = 0.0f;
  if (!std::isfinite(channel.low)) channel.low = 0.0f;
  if (!std::isfinite(channel.dc)) channel.dc = 0.0f;
  channel.low = channel.low * 0.992f + x * (1.0f - 0.992f);
  float y = x + f * channel.low;
  y += e * y / (std::fabs(y) + 1.0f);
  // This curve stays below 1 / sqrt(h), about 1.71 at full amount, so the final clamp still
  // matters.
  y /= std::sqrt(h * y * y + 1.0f);
  const float out = y - channel.dc;
  channel.dc = y - out * r;
  if (!std::isfinite(out)) return 0.0f;
  return std::clamp(out, -1.2f, 1.2f);
}

// Antiderivative of 0.985 tanh(u / 0.985) - u. Writing ln cosh v as v + log1p(exp(-2v)) - ln 2
// avoids cosh, which would overflow for large inputs; ln cosh is even, so the absolute value is
// enough.
inline double clipIntegral(double u) {
  const double v = std::fabs(u / 0.985);
  return 0.985 * 0.985 * (v + std::log1p(std::exp(-2.0 * v)) - kLn2) - u * u * 0.5;
}

// The clipper's own state handling and output limit around the deviation's plain formula.
inline float safetyClip(float x, float& state) {
  // Both branches return the clip curve's mean deviation from the straight line between p and xd,
  // not the clipped sample itself.
  return safetyClipWith(x, state, [](double xd, double p) {
    if (std::fabs(xd - p) < 0.00001) {
      const double mid = (xd + p) * 0.5;
      return 0.985 * std::tanh(mid / 0.985) - mid;
    }
    return (clipIntegral(xd) - clipIntegral(p)) / (xd - p);
  });
}

}  // namespace reference
