// Repeatable white noise for test samples, in -scale..scale, that does not depend on the C runtime.
#pragma once

#include <cstddef>
#include <vector>

inline std::vector<float> sampleNoise(std::size_t frames, unsigned seed, float scale = 0.9f) {
  std::vector<float> v(frames);
  for (float& x : v) {
    seed = seed * 1664525u + 1013904223u;
    x = (static_cast<float>(seed >> 8) / 16777216.0f - 0.5f) * 2.0f * scale;
  }
  return v;
}
