// The delay's 16 Hz DC blocker: keeps saturator bias and asymmetric feedback from piling up offset.
#pragma once

#include <cmath>
#include <numbers>

struct DcBlock16 {
  float previousIn = 0.0f;
  float previousOut = 0.0f;
};

// R = exp(-2 pi 16 / fs), refreshed with the rate.
inline float dcBlock16Coefficient(double fs) {
  return static_cast<float>(std::exp(-2.0 * std::numbers::pi * 16.0 / fs));
}

inline float dcBlock16(float x, DcBlock16& state, float r) {
  if (!std::isfinite(x)) {
    state = DcBlock16{};
    return 0.0f;
  }
  float y = x - state.previousIn + r * state.previousOut;
  if (!std::isfinite(y)) {
    state = DcBlock16{};
    return 0.0f;
  }
  if (std::fabs(y) < 1e-20f) y = 0.0f;
  state.previousIn = x;
  state.previousOut = y;
  return y;
}
