// The send delay's working rate and the one-pole coefficients it derives from it.
#pragma once

#include <cmath>

// Rates of 1000 Hz or less are replaced by 44100 Hz.
inline float delayWorkingRate(float hostRate) { return hostRate > 1000.0f ? hostRate : 44100.0f; }

// 1 - exp(-1 / (seconds fs)): a smoother reaching 63 % of a step after `seconds`.
inline float onePoleCoefficient(double seconds, double fs) {
  return static_cast<float>(1.0 - std::exp(-1.0 / (seconds * fs)));
}
