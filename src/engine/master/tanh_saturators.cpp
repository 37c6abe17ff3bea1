/*
 * Averages tanh(k x) over the step from the previous input to this one by differencing its
 * antiderivative.
 */
#include "engine/master/tanh_saturators.h"

float adaaTanh(float x, float& state, float k) {
  if (!std::isfinite(x)) {
    state = 0.0f;
    return 0.0f;
  }
  const double kk = std::max(static_cast<double>(k), kSaturatorMinDrive);
  const double xd = x;
  const double p = state;
  double y;
  // Also catches a repeated input, whose zero step would make the quotient 0/0.
  if (std::fabs(xd - p) < kAdaaMinStep) {
    y = std::tanh(kk * (xd + p) * 0.5);
  } else {
    y = (lnCoshExact(kk * xd) - lnCoshExact(kk * p)) / (kk * (xd - p));
  }
  state = x;
  const float result = static_cast<float>(y);
  return std::isfinite(result) ? result : 0.0f;
}
