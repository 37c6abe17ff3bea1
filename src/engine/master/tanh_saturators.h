// tanh saturators with first-order antiderivative anti-aliasing (ADAA).
#pragma once

#include <algorithm>
#include <cmath>

#include "engine/master/ln_cosh.h"

// Below this input step the antiderivative quotient loses its precision; the midpoint is used instead.
constexpr double kAdaaMinStep = 0.0001;
constexpr double kSaturatorMinDrive = 0.05;

// tanh(u) / k for the midpoint u = k mid, from the table point nearest |k x|, which the quotient
// form looks up as well; beyond the table the library's.
inline double midpointTanhOverK(double kx, double u, double k) {
  const double a = std::fabs(kx);
  if (!(a < kLnCoshTableEnd)) return std::tanh(u) / k;
  const LnCoshNearest n = nearestLnCoshPoint(a);
  return std::copysign(tanhMagnitudeOverK(n.point.tanh, n.place, std::fabs(u), k), u);
}

// Saturates only the curvature: the linear part of x passes unfiltered, so small signals stay exact.
// state: the previous input. Computed in double: the quotient of two close ln cosh values.
inline double tanhSat(double x, double& state, double k) {
  if (!std::isfinite(x)) {
    state = 0.0;
    return 0.0;
  }
  const double p = std::isfinite(state) ? state : 0.0;
  k = std::max(k, kSaturatorMinDrive);
  const double mid = (x + p) * 0.5;
  const double step = x - p;
  double y;
  if (std::fabs(step) < kAdaaMinStep) {
    // Quiet tails take this branch a lot, so no library call.
    y = midpointTanhOverK(k * x, k * mid, k);
  } else {
    // The reciprocal is ready long before the lookups: a multiply, not a divide, ends the chain.
    const double scale = 1.0 / (k * k * step);
    y = (lnCosh(k * x) - lnCosh(k * p)) * scale;
  }
  state = x;
  const double result = y - mid + x;
  return std::isfinite(result) ? result : 0.0;
}

// Plain ADAA tanh(k x), not divided by k; state: the previous input.
float adaaTanh(float x, float& state, float k);
