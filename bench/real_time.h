// Items per second and the multiple of real time, for benchmarks that render `frames` samples of
// audio at `rate` in each iteration.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>

inline void reportRealTime(benchmark::State& state, int frames, float rate) {
  const double rendered = static_cast<double>(state.iterations()) * frames;
  state.SetItemsProcessed(static_cast<std::int64_t>(rendered));
  state.counters["xRealTime"] = benchmark::Counter(rendered / rate, benchmark::Counter::kIsRate);
}
