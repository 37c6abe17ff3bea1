/*
 * Turns a frequency, a gain and a Q into one set of biquad coefficients, and measures how strongly
 * such a set passes a given frequency. Each builder works in double: it limits the frequency and
 * takes its cosine and sine through angleOf, forms six raw coefficients and hands them to
 * normalise, which divides by a0, checks stability and narrows to float. No state is kept here, so
 * a set can be replaced while its BiquadMemory runs on.
 */
#include "engine/delay/delay_biquad.h"

#include <algorithm>
#include <numbers>

#include "engine/delay/delay_rate.h"

namespace {

constexpr double kShelfSlopeOne = 0.7071067811865476;
// Stays below half the rate, where the sine would reach 0 and put the poles on the unit circle.
constexpr double kMaxFrequencyShare = 0.45;

struct Angle {
  double c, s;
};

// The upper limit is applied last and wins over minHz; at fs 48000 it is 21600 Hz. A NaN frequency
// slips past both limits and ends as a pass-through in normalise.
Angle angleOf(double hz, double minHz, double fs) {
  const double f = std::min(std::max(hz, minHz), kMaxFrequencyShare * fs);
  const double w0 = 2.0 * std::numbers::pi * f / fs;
  return {std::cos(w0), std::sin(w0)};
}

double limitQ(double q) { return std::clamp(q, 0.2, 10.0); }

// Normalises by a0 and applies the stability guard; an unstable or non-finite set passes through.
FloatBiquad normalise(double b0, double b1, double b2, double a0, double a1, double a2) {
  const double n = std::fabs(a0) > 1e-12 ? a0 : 1.0;
  b0 /= n;
  b1 /= n;
  b2 /= n;
  a1 /= n;
  a2 /= n;
  if (!std::isfinite(b0) || !std::isfinite(b1) || !std::isfinite(b2) || !std::isfinite(a1) || !std::isfinite(a2)) {
    return FloatBiquad{};
  }
  const double a2Stable = std::clamp(a2, -0.999999999, 0.999999999);
  // Poles are inside the unit circle when |a2| < 1 and |a1| < 1 + a2. With a2 = 0.5, a1 may reach
  // just under 1.5; a1 = 1.6 gives the pass-through, while a correction within 1e-8 is kept as
  // rounding.
  const double m = (a2Stable + 1.0) * 0.9999999999;
  const double a1Stable = std::clamp(a1, -m, m);
  if (std::fabs(a2Stable - a2) > 1e-8 || std::fabs(a1Stable - a1) > 1e-8) return FloatBiquad{};
  return {static_cast<float>(b0), static_cast<float>(b1), static_cast<float>(b2), static_cast<float>(a1Stable),
          static_cast<float>(a2Stable)};
}

}  // namespace

// A is the square root of the linear gain because the boost is split between zeros and poles: -2
// dB gives A = 0.891 and a gain of A * A = 0.794 at 0 Hz. At 0 dB both halves are equal and the
// filter changes nothing.
FloatBiquad lowShelf(double hz, double gainDb, float rate) {
  const Angle w = angleOf(hz, 20.0, workingRate(rate));
  const double A = std::pow(10.0, gainDb / 40.0);
  const double beta = 2.0 * std::sqrt(A) * w.s * kShelfSlopeOne;
  return normalise(A * ((A + 1) - (A - 1) * w.c + beta), 2 * A * ((A - 1) - (A + 1) * w.c),
                   A * ((A + 1) - (A - 1) * w.c - beta), (A + 1) + (A - 1) * w.c + beta, -2 * ((A - 1) + (A + 1) * w.c),
                   (A + 1) + (A - 1) * w.c - beta);
}

FloatBiquad highShelf(double hz, double gainDb, float rate) {
  const Angle w = angleOf(hz, 200.0, workingRate(rate));
  const double A = std::pow(10.0, gainDb / 40.0);
  const double beta = 2.0 * std::sqrt(A) * w.s * kShelfSlopeOne;
  return normalise(A * ((A + 1) + (A - 1) * w.c + beta), -2 * A * ((A - 1) + (A + 1) * w.c),
                   A * ((A + 1) + (A - 1) * w.c - beta), (A + 1) - (A - 1) * w.c + beta, 2 * ((A - 1) - (A + 1) * w.c),
                   (A + 1) - (A - 1) * w.c - beta);
}

FloatBiquad peaking(double hz, double gainDb, double q, float rate) {
  const Angle w = angleOf(hz, 30.0, workingRate(rate));
  const double A = std::pow(10.0, gainDb / 40.0);
  const double alpha = w.s / (2.0 * limitQ(q));
  return normalise(1 + alpha * A, -2 * w.c, 1 - alpha * A, 1 + alpha / A, -2 * w.c, 1 - alpha / A);
}

FloatBiquad lowPass(double hz, double q, float rate) {
  const Angle w = angleOf(hz, 20.0, workingRate(rate));
  const double alpha = w.s / (2.0 * limitQ(q));
  return normalise((1 - w.c) / 2, 1 - w.c, (1 - w.c) / 2, 1 + alpha, -2 * w.c, 1 - alpha);
}

FloatBiquad highPass(double hz, double q, float rate) {
  const Angle w = angleOf(hz, 20.0, workingRate(rate));
  const double alpha = w.s / (2.0 * limitQ(q));
  return normalise((1 + w.c) / 2, -(1 + w.c), (1 + w.c) / 2, 1 + alpha, -2 * w.c, 1 - alpha);
}

// Evaluates the coefficients on the unit circle at hz. The result is power, so 4 means about 6 dB,
// and filters in series multiply. A zero or NaN denominator yields 1.
double biquadPowerResponse(const FloatBiquad& f, double hz, float rate) {
  const double w = 2.0 * std::numbers::pi * hz / workingRate(rate);
  const double c1 = std::cos(w), s1 = std::sin(w), c2 = std::cos(2 * w), s2 = std::sin(2 * w);
  const double nRe = f.b0 + f.b1 * c1 + f.b2 * c2, nIm = -(f.b1 * s1 + f.b2 * s2);
  const double dRe = 1.0 + f.a1 * c1 + f.a2 * c2, dIm = -(f.a1 * s1 + f.a2 * s2);
  const double den = dRe * dRe + dIm * dIm;
  return den > 0.0 ? (nRe * nRe + nIm * nIm) / den : 1.0;
}
