// Saturators of the send delay built on the anti-aliased tanh.
#pragma once

#include <algorithm>
#include <cmath>

#include "engine/tanh_saturators.h"

// tanh(k' bias) / k' depends only on the drive settings, so it is kept until they change.
struct BiasedSat {
  float previousIn = 0.0f;  // adaaTanh memory: the previous biased input
  bool primed = false;      // false after a reset: the first step starts from the first input
  float cachedK = -1.0f;
  float cachedBias = 0.0f;
  float cachedOffset = 0.0f;
};

// An asymmetric tanh whose rest point stays at 0: the bias shifts the curve, the offset removes the shift.
inline float biasedSat(float x, BiasedSat& state, float k, float bias) {
  if (!std::isfinite(x)) {
    state.primed = false;
    return 0.0f;
  }
  const float kk = std::max(k, kSaturatorMinDrive);
  if (kk != state.cachedK || bias != state.cachedBias) {
    state.cachedK = kk;
    state.cachedBias = bias;
    // The same double tanh as adaaTanh's settled branch, so a silent input rests exactly at 0.
    state.cachedOffset = static_cast<float>(std::tanh(static_cast<double>(kk) * bias)) / kk;
  }
  // Starting the anti-aliasing step from 0 instead of the bias would emit a click of about -bias/2.
  if (!state.primed) {
    state.primed = true;
    state.previousIn = x + bias;
  }
  const float y = adaaTanh(x + bias, state.previousIn, kk) / kk - state.cachedOffset;
  return std::isfinite(y) ? y : 0.0f;
}

inline void clearBiasedSat(BiasedSat& state) {
  state.previousIn = 0.0f;
  state.primed = false;
}
