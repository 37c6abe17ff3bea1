// The one rule for a rate a host passes.
#pragma once

// A rate is used only when it is a finite number of audio rate; anything else (0, negative, NaN,
// infinite, absurdly high) works as 44100 Hz.
constexpr float kFallbackRate = 44100.0f;
constexpr float kHighestHostRate = 768000.0f;
inline float workingRate(float hostRate) {
  return hostRate > 1000.0f && hostRate <= kHighestHostRate ? hostRate : kFallbackRate;
}
