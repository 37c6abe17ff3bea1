// Cost of one EQ band per stereo sample, of the default four-band chain, and of chains a span at a
// time, at 44100 Hz.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench_noise.h"
#include "real_time.h"
#include "engine/eq/eq.h"

namespace {

constexpr float kBenchRate = 44100.0f;
constexpr int kBlockFrames = 512;

// range(0): gain in dB of a 1 kHz bell; 0 dB runs the exact pass-through shortcut.
void BM_EqBandSample(benchmark::State& state) {
  EqBand band;
  band.freq = 1000.0f;
  band.gainDb = static_cast<float>(state.range(0));
  band.q = 1.4f;
  computeCoefficients(band, kBenchRate);
  const std::vector<float> input = benchNoise(kBlockFrames, 23u);
  for (auto _ : state) {
    for (int n = 0; n < kBlockFrames; ++n) {
      float l = input[n], r = -input[n];
      processBand(band, l, r);
      benchmark::DoNotOptimize(l);
      benchmark::DoNotOptimize(r);
    }
  }
  reportRealTime(state, kBlockFrames, kBenchRate);
}

// range(0): 1 to give the four default bands gain, 0 to leave them at 0 dB.
void BM_EqChainSample(benchmark::State& state) {
  auto chain = std::make_unique<EqChain>();
  installDefaultEqBands(*chain, kBenchRate);
  if (state.range(0))
    for (int band = 0; band < 4; ++band) setEqGain(*chain, band, band % 2 ? -4.0f : 5.0f);
  const std::vector<float> input = benchNoise(kBlockFrames, 23u);
  for (auto _ : state) {
    for (int n = 0; n < kBlockFrames; ++n) {
      float l = input[n], r = -input[n];
      processEqChain(*chain, l, r);
      benchmark::DoNotOptimize(l);
      benchmark::DoNotOptimize(r);
    }
  }
  reportRealTime(state, kBlockFrames, kBenchRate);
}

// A span of 256 samples through the chain at once; range(0): bands in use, each with gain (0: the
// four default bands at rest).
void BM_EqSpan(benchmark::State& state) {
  auto chain = std::make_unique<EqChain>();
  installDefaultEqBands(*chain, kBenchRate);
  const int bands = static_cast<int>(state.range(0));
  if (bands > 0) setEqBandCount(*chain, bands);
  for (int band = 0; band < bands; ++band) setEqGain(*chain, band, band % 2 ? -3.0f : 3.0f);
  const std::vector<float> input = benchNoise(kBlockFrames, 23u);
  std::vector<float> left(kBlockFrames), right(kBlockFrames);
  for (auto _ : state) {
    for (int n = 0; n < kBlockFrames; ++n) left[n] = input[n], right[n] = -input[n];
    for (int first = 0; first < kBlockFrames; first += 256) processEqSpan(*chain, &left[first], &right[first], 256);
    benchmark::DoNotOptimize(left.data());
    benchmark::ClobberMemory();
  }
  reportRealTime(state, kBlockFrames, kBenchRate);
}

BENCHMARK(BM_EqSpan)->ArgName("bands")->Arg(0)->Arg(4)->Arg(24);
BENCHMARK(BM_EqBandSample)->ArgName("gainDb")->Arg(0)->Arg(6);
BENCHMARK(BM_EqChainSample)->ArgName("shaped")->Arg(0)->Arg(1);

}  // namespace
