// The voice's trapezoidal state-variable filter (low, band and high-pass outputs).
#pragma once

#include <cmath>
#include <numbers>

enum FilterMode : int { FilterLowPass = 0, FilterBandPass = 1, FilterHighPass = 2, FilterOff = 3 };

struct StateVariableFilter {
  float g = 0.0f;  // tan(pi fc / fs)
  float k = 2.0f;  // damping, 2 - 2 resonance
  float a1 = 0.0f, a2 = 0.0f, a3 = 0.0f;
  float ic1L = 0.0f, ic2L = 0.0f, ic1R = 0.0f, ic2R = 0.0f;  // integrator states
};

inline void resetStateVariableFilter(StateVariableFilter& svf) { svf.ic1L = svf.ic2L = svf.ic1R = svf.ic2R = 0.0f; }

// Coefficients only; the integrator states are kept.
inline void tuneStateVariableFilter(StateVariableFilter& svf, double cutoffHz, double resonance, double fs) {
  double ratio = cutoffHz / fs;
  ratio = ratio > 0.0005 ? (ratio < 0.49 ? ratio : 0.49) : 0.0005;
  const double g = std::tan(std::numbers::pi * ratio);
  const double k = 2.0 - 2.0 * resonance;
  const double a1 = 1.0 / (1.0 + g * (g + k));
  svf.g = static_cast<float>(g);
  svf.k = static_cast<float>(k);
  svf.a1 = static_cast<float>(a1);
  svf.a2 = static_cast<float>(g * a1);
  svf.a3 = static_cast<float>(g * (g * a1));
}

// One stereo sample in place; FilterOff leaves sample and states alone. A non-finite
// output clears all four states and silences this sample.
inline void processStateVariableFilter(StateVariableFilter& svf, int mode, float& left, float& right) {
  if (mode == FilterOff) return;
  const float dL = left - svf.ic2L;
  const float bandL = svf.a1 * svf.ic1L + svf.a2 * dL;
  const float lowL = svf.ic2L + svf.a2 * svf.ic1L + svf.a3 * dL;
  const float dR = right - svf.ic2R;
  const float bandR = svf.a1 * svf.ic1R + svf.a2 * dR;
  const float lowR = svf.ic2R + svf.a2 * svf.ic1R + svf.a3 * dR;
  svf.ic1L = 2.0f * bandL - svf.ic1L;
  svf.ic2L = 2.0f * lowL - svf.ic2L;
  svf.ic1R = 2.0f * bandR - svf.ic1R;
  svf.ic2R = 2.0f * lowR - svf.ic2R;
  float outL = left, outR = right;
  if (mode == FilterLowPass) {
    outL = lowL;
    outR = lowR;
  } else if (mode == FilterBandPass) {
    outL = bandL;
    outR = bandR;
  } else if (mode == FilterHighPass) {
    outL = left - svf.k * bandL - lowL;
    outR = right - svf.k * bandR - lowR;
  }
  if (!std::isfinite(outL) || !std::isfinite(outR)) {
    resetStateVariableFilter(svf);
    outL = outR = 0.0f;
  }
  left = outL;
  right = outR;
}
