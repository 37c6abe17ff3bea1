// The send delay's working rate and the one-pole coefficients it derives from it.
#pragma once

#include <cmath>

#include "shared/sample_rate.h"

// 1 - exp(-1 / (seconds fs)): a smoother reaching 63 % of a step after `seconds`.
inline float onePoleCoefficient(double seconds, double fs) {
  return static_cast<float>(1.0 - std::exp(-1.0 / (seconds * fs)));
}
