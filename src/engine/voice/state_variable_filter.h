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

// The coefficients spread for the pair kernel: a1, a2, a3 and k each in lanes 0 and 1.
struct SvfLanes {
  __m128 a1, a2, a3, k;
};

[[gnu::always_inline]] inline SvfLanes svfLanesOf(const StateVariableFilter& svf) {
  const __m128 coefficients = _mm_load_ps(&svf.a1);
  const __m128 a1a2 = _mm_unpacklo_ps(coefficients, coefficients);
  const __m128 a3k = _mm_unpackhi_ps(coefficients, coefficients);
  return {a1a2, upperPair(a1a2), a3k, upperPair(a3k)};
}

// One stereo pair without the finite check; `states` holds ic1 (lanes 0, 1) and ic2 (lanes 2, 3).
// Mode gives its output; kFilterModeOther the input. Per lane the
// float operations of the scalar filter, in its order.
template <int Mode>
[[gnu::always_inline]] inline __m128 filterPairUnchecked(const SvfLanes& c, __m128& states, __m128 x) {
  const __m128 ic1 = states, ic2 = upperPair(states);
  const __m128 d = _mm_sub_ps(x, ic2);
  const __m128 band = _mm_add_ps(_mm_mul_ps(c.a1, ic1), _mm_mul_ps(c.a2, d));
  const __m128 low = _mm_add_ps(_mm_add_ps(ic2, _mm_mul_ps(c.a2, ic1)), _mm_mul_ps(c.a3, d));
  const __m128 two = _mm_set1_ps(2.0f);
  states = stackPairs(_mm_sub_ps(_mm_mul_ps(two, band), ic1), _mm_sub_ps(_mm_mul_ps(two, low), ic2));
  if constexpr (Mode == FilterLowPass)
    return low;
  else if constexpr (Mode == FilterBandPass)
    return band;
  else if constexpr (Mode == FilterHighPass)
    return _mm_sub_ps(_mm_sub_ps(x, _mm_mul_ps(c.k, band)), low);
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
