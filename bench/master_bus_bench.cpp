// Cost of the master chain per stereo sample (drive, glue with the safety clipper) and of the
// sidechain detector per sample.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <utility>
#include <vector>

#include "bench_noise.h"
#include "engine/master/drive.h"
#include "engine/master/glue.h"
#include "engine/master/ln_cosh.h"
#include "engine/master/safety_clip.h"
#include "engine/master/sidechain.h"

namespace {

constexpr int kSignalLength = 4096;

// A drum-bus-like test signal: a low thump, a mid tone and bright noise-ish content.
std::vector<float> masterSignal(double phase) {
  const std::vector<float> noise = benchNoise(kSignalLength, 12345u);
  std::vector<float> signal(kSignalLength);
  for (int n = 0; n < kSignalLength; ++n) {
    signal[n] = static_cast<float>(0.5 * std::sin(n * 0.011 + phase) + 0.25 * std::sin(n * 0.13) + 0.15 * noise[n]);
  }
  return signal;
}

// One bar of 16ths at 120 BPM and 48 kHz: kick, snare and hats with their quiet decays between hits,
// where the saturators spend much of their time on small steps.
struct DrumLoop {
  std::vector<float> left;
  std::vector<float> right;
};

DrumLoop drumLoop() {
  constexpr int kSteps = 16;
  constexpr int kStepLength = 6000;
  constexpr double kTwoPi = 2.0 * std::numbers::pi;
  DrumLoop loop;
  const std::vector<float> white = benchNoise(2 * kSteps * kStepLength, 777u);
  size_t drawn = 0;
  auto noise = [&] { return 2.0 * white[drawn++]; };
  for (int step = 0; step < kSteps; ++step) {
    double phase = 0.0;
    for (int i = 0; i < kStepLength; ++i) {
      const double t = i / 48000.0;
      phase += kTwoPi * (45.0 + 120.0 * std::exp(-t * 30.0)) / 48000.0;
      const double kick = step % 4 == 0 ? 0.95 * std::sin(phase) * std::exp(-t * 9.0) : 0.0;
      const double snare = step % 8 == 4 ? 0.6 * noise() * std::exp(-t * 22.0) : 0.0;
      const double hat = 0.12 * noise() * std::exp(-t * 90.0);
      loop.left.push_back(static_cast<float>(kick + snare + hat));
      loop.right.push_back(static_cast<float>(kick + 0.8 * snare - hat));
    }
  }
  return loop;
}

// A busy neighbour on the same core can stretch a single run by up to half again or more; the least
// of several repetitions shows the drive's own cost, beside their mean and median.
void leastOfRepetitions(benchmark::internal::Benchmark* b) {
  b->Repetitions(8)
      ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
      ->ReportAggregatesOnly(true);
}

// Time per stereo sample; its least over the repetitions is the least time, where the least rate
// would be the slowest run.
void countStereoSamples(benchmark::State& bench, int64_t samples) {
  bench.counters["per_stereo_sample"] =
      benchmark::Counter(static_cast<double>(samples), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// In place over host-sized blocks, as the render loop runs it; the signal's length is a whole
// number of blocks.
void runDrive(benchmark::State& bench, std::vector<float> left, std::vector<float> right, float amount) {
  buildLnCoshTable();
  DriveState drive;
  resetDrive(drive);
  const int blockLength = static_cast<int>(bench.range(0));
  const int length = static_cast<int>(left.size()) / blockLength * blockLength;
  std::vector<float> blockLeft(static_cast<size_t>(blockLength)), blockRight(static_cast<size_t>(blockLength));
  int n = 0;
  for (auto _ : bench) {
    std::copy_n(left.begin() + n, blockLength, blockLeft.begin());
    std::copy_n(right.begin() + n, blockLength, blockRight.begin());
    driveProcess(drive, blockLeft.data(), blockRight.data(), blockLength, amount, 48000.0f);
    benchmark::DoNotOptimize(blockLeft.data());
    benchmark::DoNotOptimize(blockRight.data());
    benchmark::ClobberMemory();
    n += blockLength;
    if (n == length) n = 0;
  }
  countStereoSamples(bench, bench.iterations() * blockLength);
}

void BM_DriveProcessPerStereoSample(benchmark::State& bench) {
  runDrive(bench, masterSignal(0.0), masterSignal(0.7), 0.75f);
}
BENCHMARK(BM_DriveProcessPerStereoSample)->Arg(512)->Arg(64)->Apply(leastOfRepetitions);

void BM_DriveProcessDrumLoop(benchmark::State& bench) {
  DrumLoop loop = drumLoop();
  runDrive(bench, std::move(loop.left), std::move(loop.right), 1.0f);
}
BENCHMARK(BM_DriveProcessDrumLoop)->Arg(512)->Arg(64)->Apply(leastOfRepetitions);

void BM_DriveProcessBypassed(benchmark::State& bench) { runDrive(bench, masterSignal(0.0), masterSignal(0.7), 0.0f); }
BENCHMARK(BM_DriveProcessBypassed)->Arg(512);

// The tail of a decaying hit: tiny steps take the saturators' midpoint forms.
void BM_DriveProcessQuietTail(benchmark::State& bench) {
  std::vector<float> tail(kSignalLength);
  for (int n = 0; n < kSignalLength; ++n) tail[n] = static_cast<float>(1e-4 * ((n & 15) - 8) / 8.0);
  runDrive(bench, tail, tail, 0.75f);
}
BENCHMARK(BM_DriveProcessQuietTail)->Arg(512);

void runGlueAndSafetyClip(benchmark::State& bench, const std::vector<float>& left, const std::vector<float>& right,
                         float gain) {
  GlueState glue;
  setGlueRate(glue, 48000.0f);
  float clipL = 0.0f, clipR = 0.0f;
  size_t n = 0;
  for (auto _ : bench) {
    float l = gain * left[n], r = gain * right[n];
    glueProcess(glue, l, r, kGlueAmount);
    l = safetyClip(l, clipL);
    r = safetyClip(r, clipR);
    benchmark::DoNotOptimize(l);
    benchmark::DoNotOptimize(r);
    if (++n == left.size()) n = 0;
  }
  bench.SetItemsProcessed(bench.iterations());
}

void BM_GlueAndSafetyClipPerStereoSample(benchmark::State& bench) {
  runGlueAndSafetyClip(bench, masterSignal(0.0), masterSignal(0.7), 1.6f);
}
BENCHMARK(BM_GlueAndSafetyClipPerStereoSample);

void BM_GlueAndSafetyClipDrumLoop(benchmark::State& bench) {
  const DrumLoop loop = drumLoop();
  runGlueAndSafetyClip(bench, loop.left, loop.right, 1.0f);
}
BENCHMARK(BM_GlueAndSafetyClipDrumLoop);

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
