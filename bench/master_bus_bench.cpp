// Cost of the master chain per stereo sample (drive, glue with the safety clipper) and of the
// sidechain detector per sample.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/drive.h"
#include "engine/glue.h"
#include "engine/ln_cosh.h"
#include "engine/safety_clip.h"
#include "engine/sidechain.h"

namespace {

constexpr int kSignalLength = 4096;

// A drum-bus-like test signal: a low thump, a mid tone and bright noise-ish content.
std::vector<float> masterSignal(double phase) {
  std::vector<float> signal(kSignalLength);
  unsigned seed = 12345u;
  for (int n = 0; n < kSignalLength; ++n) {
    seed = seed * 1664525u + 1013904223u;
    const double noise = static_cast<double>(seed >> 8) / 16777216.0 - 0.5;
    signal[n] = static_cast<float>(0.5 * std::sin(n * 0.011 + phase) + 0.25 * std::sin(n * 0.13) + 0.15 * noise);
  }
  return signal;
}

void runDrive(benchmark::State& bench, float amount) {
  buildLnCoshTable();
  const std::vector<float> left = masterSignal(0.0);
  const std::vector<float> right = masterSignal(0.7);
  DriveState drive;
  resetDrive(drive);
  int n = 0;
  for (auto _ : bench) {
    float l = left[n], r = right[n];
    driveProcess(drive, l, r, amount, 48000.0f);
    benchmark::DoNotOptimize(l);
    benchmark::DoNotOptimize(r);
    n = (n + 1) & (kSignalLength - 1);
  }
  bench.SetItemsProcessed(bench.iterations());
}

void BM_DriveProcessPerStereoSample(benchmark::State& bench) { runDrive(bench, 0.75f); }
BENCHMARK(BM_DriveProcessPerStereoSample);

void BM_DriveProcessBypassed(benchmark::State& bench) { runDrive(bench, 0.0f); }
BENCHMARK(BM_DriveProcessBypassed);

// The tail of a decaying hit: tiny steps take the saturators' midpoint branch.
void BM_DriveProcessQuietTail(benchmark::State& bench) {
  buildLnCoshTable();
  DriveState drive;
  resetDrive(drive);
  int n = 0;
  for (auto _ : bench) {
    float l = static_cast<float>(1e-4 * ((n & 15) - 8) / 8.0), r = l;
    driveProcess(drive, l, r, 0.75f, 48000.0f);
    benchmark::DoNotOptimize(l);
    benchmark::DoNotOptimize(r);
    ++n;
  }
  bench.SetItemsProcessed(bench.iterations());
}
BENCHMARK(BM_DriveProcessQuietTail);

void BM_GlueAndSafetyClipPerStereoSample(benchmark::State& bench) {
  const std::vector<float> left = masterSignal(0.0);
  const std::vector<float> right = masterSignal(0.7);
  GlueState glue;
  setGlueRate(glue, 48000.0f);
  float clipL = 0.0f, clipR = 0.0f;
  int n = 0;
  for (auto _ : bench) {
    float l = 1.6f * left[n], r = 1.6f * right[n];
    glueProcess(glue, l, r, kGlueAmount);
    l = safetyClip(l, clipL);
    r = safetyClip(r, clipR);
    benchmark::DoNotOptimize(l);
    benchmark::DoNotOptimize(r);
    n = (n + 1) & (kSignalLength - 1);
  }
  bench.SetItemsProcessed(bench.iterations());
}
BENCHMARK(BM_GlueAndSafetyClipPerStereoSample);

struct PadBank {
  PadChannel pads[kPadCount];
};

// The detector while its key is sounding and ducking: the dB conversion and the gain curve.
void BM_SidechainGainPerSample(benchmark::State& bench) {
  auto bank = std::make_unique<PadBank>();
  bank->pads[0].playing.store(true);
  SidechainState sidechain;
  int n = 0;
  for (auto _ : bench) {
    bank->pads[0].outputLevel = (n & 255) < 128 ? 0.9f : 0.05f;
    benchmark::DoNotOptimize(sidechainGain(sidechain, bank->pads, 48000.0f));
    ++n;
  }
  bench.SetItemsProcessed(bench.iterations());
}
BENCHMARK(BM_SidechainGainPerSample);

}  // namespace
