// A send delay on the heap (its lines are a megabyte) with helpers to drive it sample by sample.
#pragma once

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/delay/delay.h"

constexpr float kRigRate = 44100.0f;

inline std::unique_ptr<SendDelay> makeDelay(float rate = kRigRate) {
  auto delay = std::make_unique<SendDelay>();
  delayClear(*delay);
  delayReset(*delay, rate);
  return delay;
}

struct StereoTake {
  std::vector<float> left, right;
};

// Runs `frames` samples; send(n, l, r) fills the send of sample n.
template <typename Send>
StereoTake runDelay(SendDelay& delay, int frames, Send send, double tempo = 120.0, float rate = kRigRate) {
  StereoTake take;
  take.left.resize(frames);
  take.right.resize(frames);
  for (int n = 0; n < frames; ++n) {
    float l = 0.0f, r = 0.0f;
    send(n, l, r);
    delayProcess(delay, l, r, rate, tempo, take.left[n], take.right[n]);
  }
  return take;
}

inline double energy(const std::vector<float>& x, int from, int to) {
  double e = 0.0;
  for (int n = from; n < to && n < static_cast<int>(x.size()); ++n) e += static_cast<double>(x[n]) * x[n];
  return e;
}

inline int peakIndex(const std::vector<float>& x, int from, int to) {
  int best = from;
  for (int n = from; n < to; ++n) {
    if (std::fabs(x[n]) > std::fabs(x[best])) best = n;
  }
  return best;
}

// Amplitude of the component at hz (Goertzel), over samples from..to.
inline double toneLevel(const std::vector<float>& x, int from, int to, double hz, double rate = kRigRate) {
  const double w = 2.0 * 3.14159265358979323846 * hz / rate;
  const double c = 2.0 * std::cos(w);
  double s1 = 0.0, s2 = 0.0;
  for (int n = from; n < to; ++n) {
    const double s0 = x[n] + c * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  const double power = s1 * s1 + s2 * s2 - c * s1 * s2;
  return 2.0 * std::sqrt(std::max(power, 0.0)) / (to - from);
}

// Deterministic white noise in -0.5..0.5.
inline float rigNoise(unsigned& seed) {
  seed = seed * 1664525u + 1013904223u;
  return static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
}

inline auto impulseSend(float left, float right) {
  return [left, right](int n, float& l, float& r) {
    l = n == 0 ? left : 0.0f;
    r = n == 0 ? right : 0.0f;
  };
}
