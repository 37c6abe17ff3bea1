// tanh saturators with first-order antiderivative anti-aliasing (ADAA).
#pragma once

#include <algorithm>
#include <cmath>

#include "engine/ln_cosh.h"

// Below this input step the antiderivative quotient loses its precision; the midpoint is used instead.
constexpr double kAdaaMinStep = 0.0001;
constexpr float kSaturatorMinDrive = 0.05f;

// Saturates only the curvature: the linear part of x passes unfiltered, so small signals stay exact.
// state: the previous input.
inline float tanhSat(float x, float& state, float k) {
  if (!std::isfinite(x)) {
    state = 0.0f;
    return 0.0f;
  }
  const double p = std::isfinite(state) ? state : 0.0;
  const double kk = std::max(k, kSaturatorMinDrive);
  const double xd = x;
  const double mid = (xd + p) * 0.5;
  const double step = xd - p;
  double y;
  if (std::fabs(step) < kAdaaMinStep) {
    y = static_cast<double>(std::tanh(static_cast<float>(kk * mid))) / kk;
  } else {
    // The reciprocal is ready long before the lookups: a multiply, not a divide, ends the chain.
    const double scale = 1.0 / (kk * kk * step);
    y = (lnCosh(kk * xd) - lnCosh(kk * p)) * scale;
  }
  state = x;
  const float result = static_cast<float>(y - mid + xd);
  return std::isfinite(result) ? result : 0.0f;
}

// Plain ADAA tanh(k x), not divided by k; state: the previous input.
float adaaTanh(float x, float& state, float k);
