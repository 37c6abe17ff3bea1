// The voice's trapezoidal state-variable filter (low, band and high-pass outputs).
#pragma once

#include <cmath>
#include <numbers>

#include "shared/stereo_pair.h"

enum FilterMode : int { FilterLowPass = 0, FilterBandPass = 1, FilterHighPass = 2, FilterOff = 3 };
// Any other mode code: the filter runs and the sample passes unfiltered.
constexpr int kFilterModeOther = -1;

struct StateVariableFilter {
  // In this order, so that one load gives a1, a2, a3 and k.
  alignas(16) float a1 = 0.0f;
  float a2 = 0.0f, a3 = 0.0f;
  float k = 2.0f;  // damping, 2 - 2 resonance
  // Integrator states as left/right pairs, both channels filtered in one register.
  float ic1L = 0.0f, ic1R = 0.0f, ic2L = 0.0f, ic2R = 0.0f;
  float g = 0.0f;  // tan(pi fc / fs)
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

// The coefficients spread for the pair kernel, which works out band (lanes 0, 1) and low
// (lanes 2, 3) in one register: a1 a1 a2 a2, a2 a2 a3 a3, and k in every lane.
struct SvfLanes {
  __m128 onStates, onInput, k;
};

[[gnu::always_inline]] inline SvfLanes svfLanesOf(const StateVariableFilter& svf) {
  const __m128 c = _mm_load_ps(&svf.a1);  // a1 a2 a3 k
  return {_mm_shuffle_ps(c, c, _MM_SHUFFLE(1, 1, 0, 0)), _mm_shuffle_ps(c, c, _MM_SHUFFLE(2, 2, 1, 1)),
          _mm_shuffle_ps(c, c, _MM_SHUFFLE(3, 3, 3, 3))};
}

// One stereo pair without the finite check; `states` holds ic1 (lanes 0, 1) and ic2 (lanes 2, 3).
// Mode gives its output; kFilterModeOther the input. Per lane the float operations of the
// scalar filter, in its order: band = a1 ic1 + a2 d, low = (ic2 + a2 ic1) + a3 d, where lanes
// 0 and 1 add -0 in place of ic2, which leaves every value as it is.
template <int Mode>
[[gnu::always_inline]] inline __m128 filterPairUnchecked(const SvfLanes& c, __m128& states, __m128 x) {
  const __m128 d = _mm_sub_ps(x, upperPair(states));
  const __m128 ic2Above = _mm_shuffle_ps(_mm_set1_ps(-0.0f), states, _MM_SHUFFLE(3, 2, 1, 0));
  const __m128 onStates = _mm_add_ps(_mm_mul_ps(c.onStates, _mm_movelh_ps(states, states)), ic2Above);
  const __m128 bandLow = _mm_add_ps(onStates, _mm_mul_ps(c.onInput, _mm_movelh_ps(d, d)));
  states = _mm_sub_ps(_mm_mul_ps(_mm_set1_ps(2.0f), bandLow), states);
  if constexpr (Mode == FilterLowPass)
    return upperPair(bandLow);
  else if constexpr (Mode == FilterBandPass)
    return bandLow;
  else if constexpr (Mode == FilterHighPass)
    return _mm_sub_ps(_mm_sub_ps(x, _mm_mul_ps(c.k, bandLow)), upperPair(bandLow));
  else
    return x;
}

// The same for the mode of the hit. FilterOff leaves sample and states alone. A non-finite
// output clears all four states and silences this sample.
[[gnu::always_inline]] inline __m128 filterPair(const SvfLanes& c, __m128& states, int mode, __m128 x) {
  if (mode == FilterOff) return x;
  __m128 out;
  if (mode == FilterLowPass)
    out = filterPairUnchecked<FilterLowPass>(c, states, x);
  else if (mode == FilterBandPass)
    out = filterPairUnchecked<FilterBandPass>(c, states, x);
  else if (mode == FilterHighPass)
    out = filterPairUnchecked<FilterHighPass>(c, states, x);
  else
    out = filterPairUnchecked<kFilterModeOther>(c, states, x);
  if (!pairIsFinite(out)) [[unlikely]] {
    states = _mm_setzero_ps();
    out = _mm_setzero_ps();
  }
  return out;
}
