// Cost of the master pair's last stages and of routing, a span of 256 samples at a time, as
// multiples of real time at 44100 Hz.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench_noise.h"
#include "real_time.h"
#include "engine/master/glue.h"
#include "engine/master/safety_clip.h"
#include "engine/mix/mix.h"

namespace {

constexpr float kBenchRate = 44100.0f;
constexpr int kSpan = 256;


// range(0): 1 for loud noise (every step a quotient), 0 for silence.
void BM_SafetyClipSpan(benchmark::State& state) {
  std::vector<float> left = benchNoise(kSpan, 3u), right = benchNoise(kSpan, 5u), outL(kSpan), outR(kSpan);
  for (float* channel : {left.data(), right.data()})
    for (int n = 0; n < kSpan; ++n) channel[n] = state.range(0) ? 3.0f * channel[n] : 0.0f;
  SafetyClipPair clip;
  for (auto _ : state) {
    safetyClipSpan(clip, left.data(), right.data(), outL.data(), outR.data(), kSpan);
    benchmark::DoNotOptimize(outL.data());
    benchmark::ClobberMemory();
  }
  reportRealTime(state, kSpan, kBenchRate);
}
BENCHMARK(BM_SafetyClipSpan)->ArgName("loud")->Arg(0)->Arg(1);

void BM_GlueSpan(benchmark::State& state) {
  const std::vector<float> left = benchNoise(kSpan, 7u), right = benchNoise(kSpan, 9u);
  std::vector<float> l(kSpan), r(kSpan);
  GlueState glue;
  setGlueRate(glue, kBenchRate);
  for (auto _ : state) {
    l = left;
    r = right;
    glueSpan(glue, l.data(), r.data(), kSpan, kGlueAmount);
    benchmark::DoNotOptimize(l.data());
    benchmark::ClobberMemory();
  }
  reportRealTime(state, kSpan, kBenchRate);
}
BENCHMARK(BM_GlueSpan);

// One pad into the sums and its pair, with its send heard or not; range(0): 1 for a heard send.
void BM_RoutePad(benchmark::State& state) {
  static MixState mix;
  std::vector<std::vector<float>> channels(kMaxOutputs, std::vector<float>(kSpan));
  float* pointers[kMaxOutputs];
  for (int c = 0; c < kMaxOutputs; ++c) pointers[c] = channels[c].data();
  const BlockOutputs out{pointers, kMaxOutputs};
  const std::vector<float> left = benchNoise(kSpan, 11u), right = benchNoise(kSpan, 13u);
  const float send = state.range(0) ? 0.5f : 0.0f;
  for (auto _ : state) {
    routePad(mix, out, 3, 0, 0, kSpan, left.data(), right.data(), SpanSend{kSpan, send, send});
    benchmark::ClobberMemory();
  }
  reportRealTime(state, kSpan, kBenchRate);
}
BENCHMARK(BM_RoutePad)->ArgName("sends")->Arg(0)->Arg(1);

}  // namespace
