// Float biquads of the send delay: transposed direct form II, coefficients from the cookbook formulas.
#pragma once

#include <cmath>

struct FloatBiquad {
  // Normalised by a0; the default is a pass-through.
  float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
};

struct BiquadMemory {
  float s1 = 0.0f, s2 = 0.0f;
};

constexpr float kBiquadDenormalFloor = 1e-20f;

inline float processBiquad(const FloatBiquad& f, BiquadMemory& m, float x) {
  if (!std::isfinite(x)) x = 0.0f;
  const float y = f.b0 * x + m.s1;
  float s1 = f.b1 * x - f.a1 * y + m.s2;
  float s2 = f.b2 * x - f.a2 * y;
  if (!std::isfinite(y) || !std::isfinite(s1) || !std::isfinite(s2)) {
    m = BiquadMemory{};
    return 0.0f;
  }
  if (std::fabs(s1) < kBiquadDenormalFloor) s1 = 0.0f;
  if (std::fabs(s2) < kBiquadDenormalFloor) s2 = 0.0f;
  m.s1 = s1;
  m.s2 = s2;
  return y;
}

// Builders take the host rate, used as its working rate.
// Frequencies are limited to 0.45 fs; shelves have slope 1.
FloatBiquad lowShelf(double hz, double gainDb, float rate);
FloatBiquad peaking(double hz, double gainDb, double q, float rate);
FloatBiquad highShelf(double hz, double gainDb, float rate);
FloatBiquad lowPass(double hz, double q, float rate);
FloatBiquad highPass(double hz, double q, float rate);

// |H|^2 at hz for the working rate of `rate`.
double biquadPowerResponse(const FloatBiquad& f, double hz, float rate);
