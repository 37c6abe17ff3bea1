// The master chain written plainly, one channel and one step at a time, with the C runtime's
// transcendentals: the reference the optimised drive, glue and clipper are held to.
#pragma once

#include <algorithm>
#include <cmath>

#include "engine/master/ln_cosh.h"

namespace reference {

constexpr double kPi = 3.14159265358979323846;

using MidpointTanh = double (*)(double);

// The single-precision library tanh of the formulas as they were first written.
inline double libraryTanh(double u) { return static_cast<double>(std::tanh(static_cast<float>(u))); }
inline double exactTanh(double u) { return std::tanh(u); }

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
  if (std::fabs(step) < 0.0001) {
    y = midpointTanh(k * mid) / k;
  } else {
    y = (lnCosh(k * x) - lnCosh(k * p)) * (1.0 / (k * k * step));
  }
  state = x;
  const double result = y - mid + x;
  return std::isfinite(result) ? result : 0.0;
}

struct Svf {
  double ic1 = 0.0, ic2 = 0.0;
};

struct DriveChannel {
  double split140[2] = {0.0, 0.0};
  double split3000[2] = {0.0, 0.0};
  Svf band290, bandTilt;
  double satLow = 0.0, satMid = 0.0, satHigh = 0.0, satOut = 0.0;
  double dc = 0.0;
};

struct Drive {
  MidpointTanh midpointTanh = libraryTanh;  // the tanh of the saturators' midpoint form
  DriveChannel channel[2];
  float envLow = 0.0f, envMid = 0.0f, envHigh = 0.0f;
  float tiltHz = 980.0f;
  double rmsIn = 0.0000001, rmsOut = 0.0000001;
  float makeup = 1.0f, makeupTarget = 1.0f;
  float cachedRate = -1.0f;
  float c140 = 0.0f, c3000 = 0.0f, g290 = 0.0f, d290Inverse = 1.0f, gTilt = 0.0f, dTiltInverse = 1.0f;
  float rmsCoef = 0.0f, dcR = 0.0f;
  int sampleCounter = 0;
};

inline float clampedTan(float hz, float fs) {
  return static_cast<float>(std::tan(kPi * std::min(static_cast<double>(hz) / fs, 0.45)));
}

inline double lowPass(double& s, double x, double c) {
  const double v = (x - s) * c;
  const double y = s + v;
  s = y + v;
  return y;
}

inline double bandPass(Svf& f, double x, double g, double damping, double inverseDenominator) {
  const double bp = g * (x - (g + damping) * f.ic1 - f.ic2) * inverseDenominator + f.ic1;
  f.ic1 = 2.0 * bp - f.ic1;
  f.ic2 = 2.0 * (g * bp + f.ic2) - f.ic2;
  return bp;
}

inline void retuneTilt(Drive& st) {
  st.gTilt = clampedTan(st.tiltHz, st.cachedRate);
  st.dTiltInverse = 1.0f / (1.0f + 1.3f * st.gTilt + st.gTilt * st.gTilt);
}

inline void computeCoefficients(Drive& st, float fs) {
  st.cachedRate = fs;
  const float t140 = clampedTan(140.0f, fs), t3000 = clampedTan(3000.0f, fs);
  st.c140 = t140 / (t140 + 1.0f);
  st.c3000 = t3000 / (t3000 + 1.0f);
  st.g290 = clampedTan(290.0f, fs);
  st.d290Inverse = 1.0f / (1.0f + 1.56f * st.g290 + st.g290 * st.g290);
  retuneTilt(st);
  st.rmsCoef = static_cast<float>(1.0 - std::exp(-1.0 / (0.12 * fs)));
  st.dcR = 1.0f - 31.415926f / fs;
}

inline void drive(Drive& st, float& left, float& right, float amount, float hostRate) {
  if (!(amount > 0.001f)) {
    if (!std::isfinite(left)) left = 0.0f;
    if (!std::isfinite(right)) right = 0.0f;
    return;
  }
  const double in[2] = {std::isfinite(left) ? left : 0.0, std::isfinite(right) ? right : 0.0};
  const float fs = hostRate > 1000.0f ? hostRate : 48000.0f;
  const float d = std::min(amount, 1.0f);
  const double g = 0.35f * d * d + 0.65f * d;
  if (std::fabs(fs - st.cachedRate) > 1.0f) computeCoefficients(st, fs);

  double low[2], mid[2], high[2];
  for (int c = 0; c < 2; ++c) {
    DriveChannel& ch = st.channel[c];
    low[c] = lowPass(ch.split140[1], lowPass(ch.split140[0], in[c], st.c140), st.c140);
    const double rest = in[c] - low[c];
    mid[c] = lowPass(ch.split3000[1], lowPass(ch.split3000[0], rest, st.c3000), st.c3000);
    high[c] = rest - mid[c];
  }
  st.envLow += (static_cast<float>((std::fabs(low[0]) + std::fabs(low[1])) * 0.5) - st.envLow) * 0.0025f;
  st.envMid += (static_cast<float>((std::fabs(mid[0]) + std::fabs(mid[1])) * 0.5) - st.envMid) * 0.0025f;
  st.envHigh += (static_cast<float>((std::fabs(high[0]) + std::fabs(high[1])) * 0.5) - st.envHigh) * 0.0035f;
  const float inverseSum = 1.0f / (st.envLow + st.envMid + st.envHigh + 0.00001f);
  const float lowShare = st.envLow * inverseSum;
  const float brightness = 1.9f * st.envHigh * inverseSum + 0.45f * (1.0f - lowShare);
  st.tiltHz += (std::min(brightness, 1.0f) * 1100.0f + 650.0f - st.tiltHz) * 0.002f;
  const bool retuneTick = st.sampleCounter == 0;
  st.sampleCounter = (st.sampleCounter + 1) % 16;
  if (retuneTick) retuneTilt(st);

  const double kLow = 1.0 + g * (0.48 + 0.16 * lowShare);
  const double lowMono = (low[0] + low[1]) * 0.5;
  double lowOut[2], midHigh[2];
  for (int c = 0; c < 2; ++c) {
    DriveChannel& ch = st.channel[c];
    const double x = low[c] + (lowMono - low[c]) * (0.45 * g);
    lowOut[c] = x + (tanhSat(x + (0.09 * g) * x * x, ch.satLow, kLow, st.midpointTanh) - x) * (0.6 * g);

    const double bp290 = bandPass(ch.band290, mid[c], st.g290, 1.56, st.d290Inverse);
    const double m = mid[c] - (0.14 * g) * bp290;
    const double bpTilt = bandPass(ch.bandTilt, m, st.gTilt, 1.3, st.dTiltInverse);
    const double midOut = m + (tanhSat(m + (0.14 * g) * bpTilt, ch.satMid, 1.0 + 0.65 * g, st.midpointTanh) - m) * (0.5 * g);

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

  st.rmsIn += ((in[0] * in[0] + in[1] * in[1]) * 0.5 - st.rmsIn) * st.rmsCoef;
  st.rmsOut += ((out[0] * out[0] + out[1] * out[1]) * 0.5 - st.rmsOut) * st.rmsCoef;
  if (retuneTick) {
    const double ratio = std::sqrt((st.rmsIn + 1e-12) / (st.rmsOut + 1e-12));
    const bool measurable = std::isfinite(ratio) && st.rmsIn > 0.0000001 && st.rmsOut > 0.0000001;
    st.makeupTarget = measurable ? static_cast<float>(std::clamp(ratio, 0.65, 1.35)) : 1.0f;
  }
  st.makeup += (st.makeupTarget - st.makeup) * 1.5f * st.rmsCoef;
  if (!std::isfinite(st.makeup)) st.makeup = 1.0f;
  const double applied = 1.0 + (st.makeup - 1.0) * g;

  float y[2];
  for (int c = 0; c < 2; ++c) {
    const double x = out[c] * applied;
    const double v = x - st.channel[c].dc;
    st.channel[c].dc = x - v * st.dcR;
    y[c] = static_cast<float>(v);
  }
  left = y[0];
  right = y[1];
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

inline float glue(GlueChannel& channel, float x, float amount, float hostRate) {
  const float a = std::clamp(amount, 0.0f, 1.0f);
  const float e = (a + 0.2f) * 0.032f, f = (a + 0.2f) * 0.06f, h = 0.28f * a + 0.06f;
  const float fs = hostRate > 1000.0f ? hostRate : 44100.0f;
  const float r = 1.0f - 31.415926f / fs;
  if (!std::isfinite(x) || std::fabs(x) > 32.0f) x = 0.0f;
  if (!std::isfinite(channel.low)) channel.low = 0.0f;
  if (!std::isfinite(channel.dc)) channel.dc = 0.0f;
  channel.low = channel.low * 0.992f + x * (1.0f - 0.992f);
  float y = x + f * channel.low;
  y += e * y / (std::fabs(y) + 1.0f);
  y /= std::sqrt(h * y * y + 1.0f);
  const float out = y - channel.dc;
  channel.dc = y - out * r;
  if (!std::isfinite(out)) return 0.0f;
  return std::clamp(out, -1.2f, 1.2f);
}

inline double clipIntegral(double u) {
  const double v = std::fabs(u / 0.985);
  return 0.985 * 0.985 * (v + std::log1p(std::exp(-2.0 * v)) - kLn2) - u * u * 0.5;
}

inline float safetyClip(float x, float& state) {
  if (!std::isfinite(x)) {
    state = 0.0f;
    return 0.0f;
  }
  const double p = std::isfinite(state) ? state : 0.0;
  const double xd = x;
  double deviation;
  if (std::fabs(xd - p) < 0.00001) {
    const double mid = (xd + p) * 0.5;
    deviation = 0.985 * std::tanh(mid / 0.985) - mid;
  } else {
    deviation = (clipIntegral(xd) - clipIntegral(p)) / (xd - p);
  }
  state = x;
  const double y = xd + deviation;
  if (!std::isfinite(y)) {
    state = 0.0f;
    return 0.0f;
  }
  return std::clamp(static_cast<float>(y), -0.98499995f, 0.98499995f);
}

}  // namespace reference
