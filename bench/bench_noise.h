// Repeatable white noise in -0.5..0.5 for benchmark inputs.
#pragma once

#include <cstddef>
#include <vector>

inline std::vector<float> benchNoise(std::size_t frames, unsigned seed) {
  std::vector<float> noise(frames);
  for (float& v : noise) {
    seed = seed * 1664525u + 1013904223u;
    v = static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
  }
  return noise;
}
