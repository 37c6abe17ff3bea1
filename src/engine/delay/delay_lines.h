// The send delay's two lines and their interpolated read.
#pragma once

#include <cmath>

constexpr int kDelayLineLength = 131072;  // a power of two, so wrap-around is a mask
constexpr int kDelayLineMask = kDelayLineLength - 1;

struct DelayLines {
  float left[kDelayLineLength] = {};
  float right[kDelayLineLength] = {};
  int writeIndex = 0;  // the slot the next sample goes to
};

inline float catmullRom(float y0, float y1, float y2, float y3, float t) {
  return (((y0 - 2.5f * y1 + 2.0f * y2 - 0.5f * y3) + (0.5f * (y3 - y0) + 1.5f * (y1 - y2)) * t) * t +
          0.5f * (y2 - y0)) *
             t +
         y1;
}

// A ring of mask + 1 samples (a power of two) read at a fractional position, wrapping both ways.
inline float interpolatedRead(const float* ring, int mask, double position) {
  const double whole = std::floor(position);
  const float t = static_cast<float>(position - whole);
  const int i = static_cast<int>(whole);
  return catmullRom(ring[(i - 1) & mask], ring[i & mask], ring[(i + 1) & mask], ring[(i + 2) & mask], t);
}

// The line `delay` samples behind the write index; a delay of at least 3 reads only written slots.
inline float readLine(const float* line, int writeIndex, double delay) {
  return interpolatedRead(line, kDelayLineMask, static_cast<double>(writeIndex) - delay);
}
