// Cost of the sequencer clock per sample while the transport runs.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/clock_strikes.h"
#include "engine/note_repeat.h"
#include "host/plugin_instance.h"

namespace {

constexpr int kBlock = 512;

std::unique_ptr<PluginInstance> runningClock(double tempo, int division, bool dotted) {
  auto instance = std::make_unique<PluginInstance>();
  fillFactoryGrooves(instance->engine.patterns);
  instance->engine.sequencer.swingAmount = 0.54f;
  instance->engine.sequencer.division = StepDivision{division, false, dotted};
  startClockBlock(instance->engine, BlockTransport{true, tempo}, kBlock);
  return instance;
}

// Without a position from the host the clock runs free; with one, each block start places it.
void runClock(benchmark::State& bench, PluginInstance& instance, double tempo, bool songPosition = false) {
  double position = 0.0;
  for (auto _ : bench) {
    startClockBlock(instance.engine, BlockTransport{true, tempo, songPosition, position}, kBlock);
    for (int n = 0; n < kBlock; ++n) {
      stepClock(instance.engine);
      if (instance.engine.noteRepeat.repeatActive) noteRepeatTick(instance.engine);
    }
    position += kBlock * tempo / 60.0 / 44100.0;
    benchmark::DoNotOptimize(instance.engine.sequencer.stepCounter);
  }
  bench.counters["per_sample"] =
      benchmark::Counter(static_cast<double>(kBlock), benchmark::Counter::kIsIterationInvariantRate |
                                                          benchmark::Counter::kInvert);
}

// Dotted halves at 21 BPM: a step lasts about 378000 samples, so nearly every sample is a counter compare.
void BM_ClockBetweenSteps(benchmark::State& bench) {
  auto instance = runningClock(21.0, 0, true);
  runClock(bench, *instance, 21.0);
}
BENCHMARK(BM_ClockBetweenSteps);

// Groove 0 in sixteenths at 120 BPM: step advances, lane scans, ratchets and pad strikes included.
void BM_ClockPlayingGroove(benchmark::State& bench) {
  auto instance = runningClock(120.0, 3, false);
  runClock(bench, *instance, 120.0);
}
BENCHMARK(BM_ClockPlayingGroove);

// Thirty-second-note steps at 999 BPM with ratchets in every lane: the busiest the clock gets.
void BM_ClockRatchetsEverywhere(benchmark::State& bench) {
  auto instance = runningClock(998.0, 4, false);
  for (Lane& lane : instance->engine.patterns[0].lanes)
    for (StepCell& cell : lane.bars[0].steps) {
      cell.velocity = 0.8f;
      cell.ratchet = 4;
    }
  runClock(bench, *instance, 998.0);
}
BENCHMARK(BM_ClockRatchetsEverywhere);

// Groove 0 following the host's song position, as in a host that gives it.
void BM_ClockFollowingSongPosition(benchmark::State& bench) {
  auto instance = runningClock(120.0, 3, false);
  runClock(bench, *instance, 120.0, true);
}
BENCHMARK(BM_ClockFollowingSongPosition);

// Note repeat held on the running clock: every sample asks where it lies on the step's grid.
void BM_ClockWithNoteRepeatHeld(benchmark::State& bench) {
  auto instance = runningClock(120.0, 3, false);
  pressRepeat(instance->engine.noteRepeat);
  runClock(bench, *instance, 120.0, true);
}
BENCHMARK(BM_ClockWithNoteRepeatHeld);

}  // namespace
