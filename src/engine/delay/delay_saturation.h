// Saturators of the send delay: the anti-aliased tanh with its antiderivative kept between samples.
#pragma once

#include <algorithm>
#include <cmath>

#include "engine/master/ln_cosh.h"
#include "engine/master/tanh_saturators.h"

// The saturators' lower drive limit, for the single-precision drives of the delay.
inline float saturatorDrive(float k) { return std::max(k, static_cast<float>(kSaturatorMinDrive)); }

// The curve of adaaTanh; keeping ln cosh at the previous input halves the logarithms, the delay's
// main cost, and leaves every result bit-identical.
struct AdaaTanh {
  float previousIn = 0.0f;
  double previousLnCosh = 0.0;  // ln cosh(k x) of the previous input
  double lnCoshK = -1.0;        // the k it belongs to; -1 when none is kept
  double restArgument = 0.0;    // the last midpoint argument and its tanh
  double restValue = 0.0;
};

inline float adaaTanhStep(float x, AdaaTanh& state, float k) {
  if (!std::isfinite(x)) {
    state = AdaaTanh{};
    return 0.0f;
  }
  const double kk = std::max(static_cast<double>(k), kSaturatorMinDrive);
  const double xd = x;
  const double p = state.previousIn;
  double y;
  if (std::fabs(xd - p) < kAdaaMinStep) {
    // A resting input repeats the same argument: silence and a held bias cost no tanh.
    const double u = kk * (xd + p) * 0.5;
    if (u != state.restArgument) {
      state.restArgument = u;
      state.restValue = std::tanh(u);
    }
    y = state.restValue;
    state.lnCoshK = -1.0;
  } else {
    const double lx = lnCoshExact(kk * xd);
    const double lp = state.lnCoshK == kk ? state.previousLnCosh : lnCoshExact(kk * p);
    y = (lx - lp) / (kk * (xd - p));
    state.previousLnCosh = lx;
    state.lnCoshK = kk;
  }
  state.previousIn = x;
  const float result = static_cast<float>(y);
  return std::isfinite(result) ? result : 0.0f;
}

// tanh(k' bias) / k' depends only on the drive settings, so it is kept until they change.
struct BiasedSat {
  AdaaTanh curve;       // fed the biased input
  bool primed = false;  // false after a reset: the first step starts from the first input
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
  const float kk = saturatorDrive(k);
  if (kk != state.cachedK || bias != state.cachedBias) {
    state.cachedK = kk;
    state.cachedBias = bias;
    // The same double tanh as the settled branch, so a silent input rests exactly at 0.
    state.cachedOffset = static_cast<float>(std::tanh(static_cast<double>(kk) * bias)) / kk;
  }
  // Starting the anti-aliasing step from 0 instead of the bias would emit a click of about -bias/2.
  if (!state.primed) {
    state.primed = true;
    state.curve = AdaaTanh{};
    state.curve.previousIn = x + bias;
  }
  const float y = adaaTanhStep(x + bias, state.curve, kk) / kk - state.cachedOffset;
  return std::isfinite(y) ? y : 0.0f;
}

inline void clearBiasedSat(BiasedSat& state) {
  state.curve = AdaaTanh{};
  state.primed = false;
}
