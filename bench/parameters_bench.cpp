// Cost of host automation: many hosts call setParameter on their audio thread.
#include <benchmark/benchmark.h>

#include <memory>

#include "host/plugin_instance.h"

namespace {

// One pass writes every parameter once, as a host replaying dense automation would.
void BM_ApplyEveryParameter(benchmark::State& bench) {
  auto instance = std::make_unique<PluginInstance>();
  setParameterDefaults(*instance);
  float value = 0.0f;
  for (auto _ : bench) {
    for (int index = 0; index < kParameterCount; ++index) applyParameter(*instance, index, value, false);
    value = value > 0.99f ? 0.0f : value + 0.01f;
    benchmark::DoNotOptimize(instance->engine.pads[0].cutoff);
  }
  bench.counters["per_parameter"] = benchmark::Counter(
      static_cast<double>(kParameterCount), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ApplyEveryParameter);

void BM_DisplayEveryParameter(benchmark::State& bench) {
  auto instance = std::make_unique<PluginInstance>();
  setParameterDefaults(*instance);
  char text[8];
  for (auto _ : bench) {
    for (int index = 0; index < kParameterCount; ++index) parameterDisplay(*instance, index, text, sizeof text);
    benchmark::DoNotOptimize(text);
  }
  bench.counters["per_parameter"] = benchmark::Counter(
      static_cast<double>(kParameterCount), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DisplayEveryParameter);

}  // namespace
