// Per-frame building blocks of the pad recipes: oscillator phase, the onset fade and the bit grids.
#pragma once

#include <cmath>
#include <cstdint>

#include "kits/oscillator_sine.h"

inline constexpr double kTwoPi = 6.283185307179586476925286766559;

// A 64-bit phase accumulator, advanced before it is read so the first frame
// already carries one increment. Double precision keeps long tones in tune.
struct SinePhase {
  double phase = 0.0;  // radians, unbounded
};

// Radians per frame, formed in 64-bit; a fixed tone computes it once, a sweep every frame.
inline double phaseIncrement(float hz, float fs) { return kTwoPi * static_cast<double>(hz) / static_cast<double>(fs); }

inline float advanceSineBy(SinePhase& oscillator, double increment) {
  oscillator.phase += increment;
  return static_cast<float>(oscillatorSine(oscillator.phase));
}

inline float advanceSine(SinePhase& oscillator, float hz, float fs) {
  return advanceSineBy(oscillator, phaseIncrement(hz, fs));
}

// Square wave of the cowbell: the phase wraps at 2π; +1 in the first half-period.
inline float advanceSquare(SinePhase& oscillator, double increment) {
  oscillator.phase += increment;
  oscillator.phase = std::fmod(oscillator.phase, kTwoPi);
  return oscillator.phase < kTwoPi / 2.0 ? 1.0f : -1.0f;
}

// Four-frame fade-in that keeps noise onsets from clicking.
inline float env4(std::uint32_t frame) { return frame < 4 ? static_cast<float>(frame) * 0.25f : 1.0f; }

// Time in seconds of a frame, in 32-bit float.
inline float frameTime(std::uint32_t frame, float fs) { return static_cast<float>(frame) / fs; }

// The nearest of `steps` levels per unit.
inline float quantised(float value, float steps) { return std::round(steps * value) / steps; }

// 8-bit sample-and-hold at half rate: even frames take a new value, odd frames repeat it.
inline float crushed(float& held, float value, std::uint32_t frame) {
  if (frame % 2 == 0) held = quantised(value, 256.0f);
  return held;
}
