// The fixed stimulus the master chain's tests run: silence, tones, decaying noise, a step, loud
// peaks far beyond the saturators' table, a NaN and an infinity, a quiet tail and a drum loop; and
// the automated amounts they apply.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <vector>

namespace master_bus_stimulus {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

struct Stereo {
  std::vector<float> left;
  std::vector<float> right;
  void add(double l, double r) {
    left.push_back(static_cast<float>(l));
    right.push_back(static_cast<float>(r));
  }
};

// Deterministic noise in -1..1 that does not depend on the C runtime.
struct Noise {
  std::uint32_t seed = 0x2545f491u;
  double next() {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<double>(seed >> 8) / 8388608.0 - 1.0;
  }
};

inline void addSilence(Stereo& s, int n) {
  for (int i = 0; i < n; ++i) s.add(0.0, 0.0);
}

inline void addSines(Stereo& s, int n) {
  for (int i = 0; i < n; ++i) {
    s.add(0.5 * std::sin(kTwoPi * 110.0 * i / 48000.0) + 0.2 * std::sin(kTwoPi * 3100.0 * i / 48000.0),
          0.4 * std::sin(kTwoPi * 110.0 * i / 48000.0 + 0.9) + 0.1 * std::sin(kTwoPi * 7000.0 * i / 48000.0));
  }
}

// Bursts that decay from loud to far below the saturators' step threshold.
inline void addNoiseBursts(Stereo& s, Noise& noise, int bursts, int length) {
  for (int b = 0; b < bursts; ++b) {
    for (int i = 0; i < length; ++i) {
      const double envelope = 0.9 * std::exp(-i / (length / 14.0));
      s.add(envelope * noise.next(), envelope * noise.next());
    }
  }
}

inline void addStep(Stereo& s, int n) {
  for (int i = 0; i < n; ++i) s.add(0.7, -0.35);
  addSilence(s, n / 2);
}

// Far beyond the table's end, with single spikes and a held overload.
inline void addLoudPeaks(Stereo& s, int n) {
  for (int i = 0; i < n; ++i) {
    const double spike = i % 97 == 0 ? 20.0 : (i % 131 == 0 ? -31.0 : 0.0);
    s.add(6.0 * std::sin(kTwoPi * 80.0 * i / 48000.0) + spike, i < n / 2 ? 12.0 : -3.0 * std::cos(i * 0.01));
  }
}

inline void addQuietTail(Stereo& s, int n) {
  for (int i = 0; i < n; ++i) s.add(1e-4 * std::sin(i * 0.05) * std::exp(-i / 900.0), 3e-5 * ((i & 15) - 8) / 8.0);
}

// Kick, snare and hats in 16ths at 120 BPM and 48 kHz.
inline void addDrumLoop(Stereo& s, Noise& noise, int steps) {
  const int stepLength = 6000;
  for (int step = 0; step < steps; ++step) {
    const bool kick = step % 4 == 0, snare = step % 8 == 4;
    double phase = 0.0;
    for (int i = 0; i < stepLength; ++i) {
      const double t = i / 48000.0;
      phase += kTwoPi * (45.0 + 120.0 * std::exp(-t * 30.0)) / 48000.0;
      const double k = kick ? 0.95 * std::sin(phase) * std::exp(-t * 9.0) : 0.0;
      const double sn = snare ? 0.6 * noise.next() * std::exp(-t * 22.0) : 0.0;
      const double hat = 0.12 * noise.next() * std::exp(-t * 90.0);
      s.add(k + sn + hat, k + 0.8 * sn - hat);
    }
  }
}

inline Stereo stimulus() {
  Stereo s;
  Noise noise;
  addSilence(s, 400);
  addSines(s, 2400);
  addNoiseBursts(s, noise, 3, 1600);
  addStep(s, 1500);
  addLoudPeaks(s, 1500);
  addSilence(s, 300);
  s.left.push_back(std::numeric_limits<float>::quiet_NaN());
  s.right.push_back(std::numeric_limits<float>::infinity());
  addQuietTail(s, 2000);
  addDrumLoop(s, noise, 8);
  addSilence(s, 800);
  return s;
}

inline const Stereo& fixedStimulus() {
  static const Stereo s = stimulus();
  return s;
}

inline float automatedMagic(int n) {
  if (n % 5000 < 40) return 0.0f;  // brief bypasses keep the state while the drive is off
  return static_cast<float>(0.5 + 0.5 * std::sin(n * 0.0009));
}

inline float steppedMagic(int n) { return (n / 700) % 3 == 0 ? 0.3f : ((n / 700) % 3 == 1 ? 1.0f : 0.62f); }

}  // namespace master_bus_stimulus
