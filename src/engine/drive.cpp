#include "engine/drive.h"

#include <algorithm>
#include <cmath>

#include "engine/ln_cosh.h"
#include "engine/tanh_saturators.h"

namespace {

constexpr float kDriveFallbackRate = 48000.0f;
constexpr double kPi = 3.14159265358979323846;

struct Bands {
  float low;
  float mid;
  float high;
};

// Prewarped gain, limited below Nyquist so low host rates stay stable.
float clampedTan(float hz, float fs) {
  return static_cast<float>(std::tan(kPi * std::min(static_cast<double>(hz) / fs, 0.45)));
}

float onePoleCoefficient(float hz, float fs) {
  const float t = clampedTan(hz, fs);
  return t / (t + 1.0f);
}

// Trapezoidal one-pole low-pass.
float lowPass(float& s, float x, float c) {
  const float v = (x - s) * c;
  const float y = s + v;
  s = y + v;
  return y;
}

float bandPass(DriveSvf& f, float x, float g, float damping, float inverseDenominator) {
  const float bp = g * (x - (g + damping) * f.ic1 - f.ic2) * inverseDenominator + f.ic1;
  f.ic1 = 2.0f * bp - f.ic1;
  f.ic2 = 2.0f * (g * bp + f.ic2) - f.ic2;
  return bp;
}

// Low + mid + high reproduce the input exactly (up to rounding).
Bands splitBands(DriveChannel& ch, float x, const DriveState& st) {
  const float low = lowPass(ch.split140[1], lowPass(ch.split140[0], x, st.c140), st.c140);
  const float rest = x - low;
  const float mid = lowPass(ch.split3000[1], lowPass(ch.split3000[0], rest, st.c3000), st.c3000);
  return {low, mid, rest - mid};
}

void retuneTilt(DriveState& st) {
  st.gTilt = clampedTan(st.tiltHz, st.cachedRate);
  st.dTiltInverse = 1.0f / (1.0f + 1.3f * st.gTilt + st.gTilt * st.gTilt);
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
}

void followBandEnvelopes(DriveState& st, const Bands& l, const Bands& r) {
  st.envLow += ((std::fabs(l.low) + std::fabs(r.low)) * 0.5f - st.envLow) * 0.0025f;
  st.envMid += ((std::fabs(l.mid) + std::fabs(r.mid)) * 0.5f - st.envMid) * 0.0025f;
  st.envHigh += ((std::fabs(l.high) + std::fabs(r.high)) * 0.5f - st.envHigh) * 0.0035f;
}

float lowBand(DriveChannel& ch, float low, float lowMono, float g, float kLow) {
  const float x = low + (lowMono - low) * 0.45f * g;
  const float sat = tanhSat(x + 0.09f * g * x * x, ch.satLow, kLow);
  return x + (sat - x) * 0.6f * g;
}

float midBand(DriveChannel& ch, float mid, const DriveState& st, float g) {
  const float bp290 = bandPass(ch.band290, mid, st.g290, 1.56f, st.d290Inverse);
  const float x = mid - 0.14f * g * bp290;
  const float bpTilt = bandPass(ch.bandTilt, x, st.gTilt, 1.3f, st.dTiltInverse);
  const float sat = tanhSat(x + 0.14f * g * bpTilt, ch.satMid, 1.0f + 0.65f * g);
  return x + (sat - x) * 0.5f * g;
}

float highBand(DriveChannel& ch, float high, float g, float highScale) {
  const float sat = tanhSat(high, ch.satHigh, 1.0f + 0.55f * g);
  return (high + (sat - high) * 0.55f * g) * highScale;
}

float outputSaturation(DriveChannel& ch, float x, float g) {
  return x + (tanhSat(x, ch.satOut, 1.0f + 0.16f * g) - x) * 0.4f * g;
}

void updateMakeupTarget(DriveState& st) {
  const double ratio = std::sqrt((st.rmsIn + 1e-12) / (st.rmsOut + 1e-12));
  const bool measurable = std::isfinite(ratio) && st.rmsIn > kDriveRmsFloor && st.rmsOut > kDriveRmsFloor;
  st.makeupTarget = measurable ? static_cast<float>(std::clamp(ratio, 0.65, 1.35)) : 1.0f;
}

double meanSquare(float l, float r) {
  const double dl = l;
  const double dr = r;
  return (dl * dl + dr * dr) * 0.5;
}

// About 5 Hz.
float blockDc(float& dc, float x, float r) {
  const float y = x - dc;
  dc = x - y * r;
  return y;
}

}  // namespace

void resetDrive(DriveState& state) { state = DriveState{}; }

void driveProcess(DriveState& st, float& left, float& right, float amount, float hostRate) {
  if (!(amount > kDriveBypassAmount)) {
    if (!std::isfinite(left)) left = 0.0f;
    if (!std::isfinite(right)) right = 0.0f;
    return;
  }
  const float inL = std::isfinite(left) ? left : 0.0f;
  const float inR = std::isfinite(right) ? right : 0.0f;
  const float fs = hostRate > 1000.0f ? hostRate : kDriveFallbackRate;
  const float d = std::min(amount, 1.0f);
  const float g = 0.35f * d * d + 0.65f * d;
  if (std::fabs(fs - st.cachedRate) > 1.0f) computeCoefficients(st, fs);

  const Bands bl = splitBands(st.left, inL, st);
  const Bands br = splitBands(st.right, inR, st);
  followBandEnvelopes(st, bl, br);
  const float inverseSum = 1.0f / (st.envLow + st.envMid + st.envHigh + 0.00001f);
  const float lowShare = st.envLow * inverseSum;
  const float brightness = 1.9f * st.envHigh * inverseSum + 0.45f * (1.0f - lowShare);
  st.tiltHz += (std::min(brightness, 1.0f) * 1100.0f + 650.0f - st.tiltHz) * 0.002f;
  const bool retuneTick = st.sampleCounter == 0;
  st.sampleCounter = (st.sampleCounter + 1) % kDriveRetuneInterval;
  if (retuneTick) retuneTilt(st);

  const float lowMono = (bl.low + br.low) * 0.5f;
  const float kLow = 1.0f + g * (0.48f + 0.16f * lowShare);
  const float lowL = lowBand(st.left, bl.low, lowMono, g, kLow);
  const float lowR = lowBand(st.right, br.low, lowMono, g, kLow);
  const float highScale = (1.0f + 0.16f * g) / (1.0f + 1.9f * g * st.envHigh);
  const float mhL = midBand(st.left, bl.mid, st, g) + highBand(st.left, bl.high, g, highScale);
  const float mhR = midBand(st.right, br.mid, st, g) + highBand(st.right, br.high, g, highScale);
  const float m = (mhL + mhR) * 0.5f;
  const float s = (mhL - mhR) * 0.5f * (1.0f + 0.18f * g);
  const float outL = outputSaturation(st.left, lowL + m + s, g);
  const float outR = outputSaturation(st.right, lowR + m - s, g);

  const double rmsCoef = st.rmsCoef;
  st.rmsIn += (meanSquare(inL, inR) - st.rmsIn) * rmsCoef;
  st.rmsOut += (meanSquare(outL, outR) - st.rmsOut) * rmsCoef;
  if (retuneTick) updateMakeupTarget(st);
  st.makeup += (st.makeupTarget - st.makeup) * 1.5f * st.rmsCoef;
  if (!std::isfinite(st.makeup)) st.makeup = 1.0f;
  const float applied = 1.0f + (st.makeup - 1.0f) * g;

  left = blockDc(st.left.dc, outL * applied, st.dcR);
  right = blockDc(st.right.dc, outR * applied, st.dcR);
  if (!std::isfinite(left) || !std::isfinite(right)) {
    resetDrive(st);
    if (!std::isfinite(left)) left = 0.0f;
    if (!std::isfinite(right)) right = 0.0f;
  }
}
