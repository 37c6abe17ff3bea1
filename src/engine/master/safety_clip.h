// The final clipper on the master pair: an anti-aliased soft clip that never exceeds the ceiling.
#pragma once

#include <algorithm>
#include <cmath>

#include "engine/master/double_pair.h"
#include "engine/master/ln_cosh_series.h"

constexpr double kSafetyCeiling = 0.985;
constexpr double kSafetyMinStep = 0.00001;
// The float nearest 0.985 lies above it; the output stops at the float just below.
constexpr float kSafetyOutputLimit = 0.98499995f;

// Multiplied rather than divided by: the divider's latency sits on the path to every output sample.
constexpr double kSafetyCeilingInverse = 1.0 / kSafetyCeiling;

// Antiderivative of the clip's deviation from the identity, ceiling * tanh(u / ceiling) - u, at two
// inputs at once. Evaluated in double: the u^2 term cancels the ln cosh term for loud inputs.
inline Pair safetyClipDeviationIntegral(Pair u) {
  return both(kSafetyCeiling * kSafetyCeiling) * lnCoshSeriesPair(u * both(kSafetyCeilingInverse)) - u * u * both(0.5);
}

// state: the previous input of this channel's clipper.
inline float safetyClip(float x, float& state) {
  if (!std::isfinite(x)) {
    state = 0.0f;
    return 0.0f;
  }
  const double p = std::isfinite(state) ? state : 0.0;
  const double xd = x;
  double deviation;
  if (std::fabs(xd - p) < kSafetyMinStep) {
    const double mid = (xd + p) * 0.5;
    deviation = kSafetyCeiling * tanhSeries(mid * kSafetyCeilingInverse) - mid;
  } else {
    const double inverseStep = 1.0 / (xd - p);  // ready long before the integrals
    const Pair integral = safetyClipDeviationIntegral(Pair{xd, p});
    deviation = (integral[0] - integral[1]) * inverseStep;
  }
  state = x;
  const double y = xd + deviation;
  if (!std::isfinite(y)) {
    state = 0.0f;
    return 0.0f;
  }
  return std::clamp(static_cast<float>(y), -kSafetyOutputLimit, kSafetyOutputLimit);
}
