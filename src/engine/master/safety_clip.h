// The final clipper on the master pair: an anti-aliased soft clip that never exceeds the ceiling.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/master/double_pair.h"
#include "engine/master/ln_cosh_series.h"
#include "engine/master/safety_clip_polynomial.h"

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

// The deviation over the step from the previous input p to x: the midpoint's where the step is too
// short for the quotient of the integrals, which `integrals` gives ({at x, at p}) only when called.
template <typename Integrals>
inline double safetyClipDeviation(double x, double p, Integrals integrals) {
  if (std::fabs(x - p) < kSafetyMinStep) {
    const double mid = (x + p) * 0.5;
    return kSafetyCeiling * tanhSeries(mid * kSafetyCeilingInverse) - mid;
  }
  const double inverseStep = 1.0 / (x - p);  // ready long before the integrals
  const Pair integral = integrals();
  return (integral[0] - integral[1]) * inverseStep;
}

// x plus its deviation as the output sample; state: the input the next sample steps from.
inline float safetyClipOutput(float x, double deviation, float& state) {
  state = x;
  const double y = static_cast<double>(x) + deviation;
  if (!std::isfinite(y)) {
    state = 0.0f;
    return 0.0f;
  }
  return std::clamp(static_cast<float>(y), -kSafetyOutputLimit, kSafetyOutputLimit);
}

// One sample of one channel's clipper with the deviation `deviation(x, p)` gives for the step from
// the previous input p, made finite, to x. state: the previous input.
template <typename Deviation>
inline float safetyClipWith(float x, float& state, Deviation deviation) {
  if (!std::isfinite(x)) {
    state = 0.0f;
    return 0.0f;
  }
  const double p = std::isfinite(state) ? state : 0.0;
  return safetyClipOutput(x, deviation(static_cast<double>(x), p), state);
}

// state: the previous input of this channel's clipper.
inline float safetyClip(float x, float& state) {
  return safetyClipWith(x, state, [](double xd, double p) {
    if (withinSafetyReach(safetyClipNear.reach, xd, p)) return safetyClipDeviationPolynomial(xd, p);
    return safetyClipDeviation(xd, p, [&] { return safetyClipDeviationIntegral(Pair{xd, p}); });
  });
}

// Both clippers of the master pair, with what the span form keeps between samples: each input's
// integral is the next sample's integral at p, so it is worked out once instead of twice.
struct SafetyClipPair {
  float state[2] = {};                  // the previous inputs, as safetyClip keeps them
  std::uint32_t integralOf[2] = {};     // the bits of the input each integral belongs to
  double integral[2] = {};
  bool integralKnown[2] = {};
};

// Clears both channels' memory.
inline void resetSafetyClip(SafetyClipPair& clip) { clip = SafetyClipPair{}; }
// A span of the pair, as safetyClip sample by sample on each channel; `in` and `out` may be the same.
void safetyClipSpan(SafetyClipPair& clip, const float* inL, const float* inR, float* outL, float* outR, int frames);
