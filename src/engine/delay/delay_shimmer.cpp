// The shimmer model: an octave-and-fifth pitch shifter inside the feedback loop, then diffusion.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/delay/delay_characters.h"

namespace {

constexpr double kHalfPi = std::numbers::pi / 2.0;
constexpr int kHeadGuard = 4;  // keeps the interpolation taps clear of the write index
constexpr double kOctaveStep = 1.0 / kHeadSpan;
constexpr double kFifthStep = 0.00024331402;  // ratio 1 + 2048 x step = 1.4983

double advance(double phase, double step) {
  phase += step;
  return phase >= 1.0 ? phase - 1.0 : phase;
}

float ringTap(const float* ring, int i0, double delay) {
  return interpolatedRead(ring, kPitchRingMask, static_cast<double>(i0 + kPitchRingLength) - delay);
}

double halfTurn(double p) { return p + 0.5 >= 1.0 ? p - 0.5 : p + 0.5; }

// The Taylor coefficients of cos(pi t) in t^2, to t^22: the next term stays below 2e-17 for
// |t| <= 1/2.
constexpr int kWindowTerms = 12;
struct WindowSeries {
  double term[kWindowTerms];
};

constexpr WindowSeries windowSeries() {
  WindowSeries series{};
  double term = 1.0;
  for (int k = 0; k < kWindowTerms; ++k) {
    series.term[k] = term;
    term *= -(std::numbers::pi * std::numbers::pi) / ((2.0 * k + 1.0) * (2.0 * k + 2.0));
  }
  return series;
}

constexpr WindowSeries kWindowSeries = windowSeries();

// sin(pi p) for a head's phase p in 0..1, as cos(pi (p - 1/2)): four a sample, no library call.
double headWindow(double p) {
  const double t = p - 0.5;
  const double u = t * t;
  double sum = kWindowSeries.term[kWindowTerms - 1];
#pragma GCC unroll 12
  for (int k = kWindowTerms - 2; k >= 0; --k) sum = sum * u + kWindowSeries.term[k];
  return sum;
}

// Two heads half a cycle apart, each faded out by a sine window where it jumps.
float shiftRead(const float* ring, int i0, double p) {
  const double q = halfTurn(p);
  const double a = ringTap(ring, i0, (1.0 - p) * kHeadSpan + kHeadGuard) * headWindow(p);
  const double b = ringTap(ring, i0, (1.0 - q) * kHeadSpan + kHeadGuard) * headWindow(q);
  return static_cast<float>(a + b);
}

// shiftRead for the octave heads: whole-sample delays, where the interpolation returns the sample itself.
float octaveRead(const float* ring, int i0, double p, const double* window) {
  const int k = static_cast<int>(p * kHeadSpan);
  const int kq = static_cast<int>(halfTurn(p) * kHeadSpan);
  const double a = ring[(i0 + kPitchRingLength - (kHeadSpan - k + kHeadGuard)) & kPitchRingMask] * window[k];
  const double b = ring[(i0 + kPitchRingLength - (kHeadSpan - kq + kHeadGuard)) & kPitchRingMask] * window[kq];
  return static_cast<float>(a + b);
}

void advanceHeads(ShimmerMemory& m) {
  m.octA = advance(m.octA, kOctaveStep);
  m.octB = advance(m.octB, kOctaveStep);
  m.fifthA = advance(m.fifthA, kFifthStep);
  m.fifthB = advance(m.fifthB, kFifthStep);
}

void updateBlend(ShimmerMemory& m, float tone) {
  if (tone == m.blendTone) return;
  m.blendTone = tone;
  const double x = (0.3 * tone + 0.2) * kHalfPi;  // more tone, more fifth
  const double y = (0.32 * tone + 0.34) * kHalfPi;
  m.fifthGain = static_cast<float>(std::sin(x));
  m.octaveGain = static_cast<float>(std::cos(x));
  m.dryGain = static_cast<float>(std::cos(y));
  m.shiftedGain = static_cast<float>(std::sin(y));
}

}  // namespace

CharacterOutput processShimmer(ShimmerMemory& m, const ShimmerTuning& t, DcBlock16 (&dc)[2], const CharacterInput& in) {
  const int i0 = m.writeIndex;
  m.ringL[i0] = std::isfinite(in.xL) ? in.xL : 0.0f;
  m.ringR[i0] = std::isfinite(in.xR) ? in.xR : 0.0f;
  m.writeIndex = (i0 + 1) & kPitchRingMask;
  advanceHeads(m);
  updateBlend(m, in.tone);

  const double* window = t.octaveWindow;
  float sL = shiftRead(m.ringL, i0, m.fifthA) * m.fifthGain + octaveRead(m.ringL, i0, m.octA, window) * m.octaveGain;
  float sR = shiftRead(m.ringR, i0, m.fifthB) * m.fifthGain + octaveRead(m.ringR, i0, m.octB, window) * m.octaveGain;
  sL = processBiquad(t.lowPass, m.lowPassMemory[0], processBiquad(t.highPass, m.highPassMemory[0], sL));
  sR = processBiquad(t.lowPass, m.lowPassMemory[1], processBiquad(t.highPass, m.highPassMemory[1], sR));
  const float uL = m.dryGain * in.xL + m.shiftedGain * sL;
  const float uR = m.dryGain * in.xR + m.shiftedGain * sR;

  const float dL = allpass(m.d, allpass(m.c, allpass(m.b, allpass(m.a, uL, 0.56f), 0.54f), 0.52f), 0.5f);
  const float dR = allpass(m.h, allpass(m.g, allpass(m.f, allpass(m.e, uR, 0.56f), 0.54f), 0.52f), 0.5f);
  const float k = saturatorDrive(1.05f + 0.5f * in.drive);
  const float yL = dcBlock16(adaaTanhStep(0.95f * dL + 0.24f * dR, m.tanhMemory[0], k) / k, dc[0], in.dcR);
  const float yR = dcBlock16(adaaTanhStep(0.95f * dR + 0.24f * dL, m.tanhMemory[1], k) / k, dc[1], in.dcR);
  return {yL, yR, yL, yR};
}

void idleShimmer(ShimmerMemory& m, int samples) {
  m.writeIndex = (m.writeIndex + samples) & kPitchRingMask;
  for (int i = 0; i < samples; ++i) advanceHeads(m);  // each step rounds: no shortcut for the fifths
  idleDiffuser(m.a, samples);
  idleDiffuser(m.b, samples);
  idleDiffuser(m.c, samples);
  idleDiffuser(m.d, samples);
  idleDiffuser(m.e, samples);
  idleDiffuser(m.f, samples);
  idleDiffuser(m.g, samples);
  idleDiffuser(m.h, samples);
}

void buildOctaveWindow(ShimmerTuning& t) {
  if (t.octaveWindowReady) return;
  for (int k = 0; k < kHeadSpan; ++k) t.octaveWindow[k] = std::sin(std::numbers::pi * (k / static_cast<double>(kHeadSpan)));
  t.octaveWindowReady = true;
}
