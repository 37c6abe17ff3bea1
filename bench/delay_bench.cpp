// Cost of the send delay per stereo sample, for each character and drained, as a multiple of real
// time at 44100 Hz.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench_noise.h"
#include "real_time.h"
#include "engine/delay/delay.h"

namespace {

constexpr float kBenchRate = 44100.0f;
constexpr int kBlockFrames = 512;

// range(0): delay type; range(1): feedback in percent; range(2): 1 for a noise send, 0 for silence.
void BM_DelayCharacter(benchmark::State& state) {
  auto delay = std::make_unique<SendDelay>();
  delayClear(*delay);
  delayReset(*delay, kBenchRate);
  delay->delayType = static_cast<int>(state.range(0));
  delay->feedback = static_cast<float>(state.range(1)) / 100.0f;
  const std::vector<float> send = state.range(2) ? benchNoise(kBlockFrames, 11u) : std::vector<float>(kBlockFrames);
  float outL = 0.0f, outR = 0.0f;
  for (auto _ : state) {
    for (int n = 0; n < kBlockFrames; ++n) {
      delayProcess(*delay, send[n], -send[n], kBenchRate, 120.0, outL, outR);
      benchmark::DoNotOptimize(outL);
      benchmark::DoNotOptimize(outR);
    }
  }
  reportRealTime(state, kBlockFrames, kBenchRate);
}

// A drained delay over spans of silent send, the span form's idle path; range(0): delay type.
void BM_DelayDrainedSpan(benchmark::State& state) {
  auto delay = std::make_unique<SendDelay>();
  delayClear(*delay);
  delayReset(*delay, kBenchRate);
  delay->delayType = static_cast<int>(state.range(0));
  std::vector<float> silence(kBlockFrames), outL(kBlockFrames), outR(kBlockFrames);
  for (int n = 0; n < 2 * kDelayLineLength; ++n) delayProcess(*delay, 0.0f, 0.0f, kBenchRate, 120.0, outL[0], outR[0]);
  for (auto _ : state) {
    for (int first = 0; first < kBlockFrames; first += 256)
      benchmark::DoNotOptimize(delaySpan(*delay, &silence[first], &silence[first], 256, kBenchRate, 120.0, &outL[first],
                                         &outR[first]));
  }
  reportRealTime(state, kBlockFrames, kBenchRate);
}

BENCHMARK(BM_DelayDrainedSpan)->ArgName("type")->DenseRange(kDelayBbd, kDelayShimmer);

BENCHMARK(BM_DelayCharacter)
    ->ArgNames({"type", "feedback%", "noise"})
    ->Args({kDelayBbd, 42, 0})
    ->Args({kDelayBbd, 42, 1})
    ->Args({kDelayTape, 42, 1})
    ->Args({kDelayOilCan, 42, 1})
    ->Args({kDelayDigital, 42, 1})
    ->Args({kDelayShimmer, 42, 1})
    ->Args({kDelayShimmer, 100, 0})
    ->Args({kDelayShimmer, 100, 1});

}  // namespace
