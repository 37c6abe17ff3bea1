// Cost of saving and restoring a full state: every pattern edited, 24 EQ bands on the master and
// every pad, 32 sample edits per pad. effSetChunk includes the kit change it starts with
// (selectKitAtRate/44100 in kits_bench is that part alone).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/eq_addressing.h"
#include "samples/edit_restore.h"
#include "samples/pad_edits.h"
#include "host/plugin_instance.h"
#include "host/state_chunk.h"
#include "samples/sample_edits.h"

namespace {

struct InstanceDeleter {
  void operator()(PluginInstance* instance) const { destroyInstance(instance); }
};
using InstancePtr = std::unique_ptr<PluginInstance, InstanceDeleter>;

InstancePtr fullState(bool withEdits = true) {
  InstancePtr instance(createInstance(nullptr));
  Engine& engine = instance->engine;
  for (int pad = -1; pad < kPadCount; ++pad)
    while (addEqBand(engine, pad, 1000.0f + 37.0f * static_cast<float>(getEqBandCount(engine, pad)), 1.5f, 0.9f) >= 0) {
    }
  for (int pad = 0; pad < kPadCount && withEdits; ++pad)
    for (int i = 0; i < kMaxSampleEdits; ++i) pushPadEdit(engine, pad, kSampleEditButtons[i % kSampleEditButtonCount].edit);
  // Every pattern edited: a step of each lane in its first bar, and a second bar enabled.
  for (int p = 0; p < kPatternCount; ++p) {
    for (int lane = 0; lane < kLaneCount; ++lane)
      writableBar(engine.patterns[p].lanes[lane], 0).steps[(p + lane) % kStepCount].pitch = 2.0f;
    engine.patterns[p].barEnabled[7] = true;
  }
  return instance;
}

void measureGetChunk(benchmark::State& state, PluginInstance& instance) {
  std::string text;
  for (auto _ : state) {
    buildStateChunk(instance, text);
    benchmark::DoNotOptimize(text.data());
  }
  state.SetLabel(std::to_string(text.size()) + " bytes");
}

void getFullChunk(benchmark::State& state) { measureGetChunk(state, *fullState()); }

BENCHMARK(getFullChunk)->Unit(benchmark::kMicrosecond);

// A new instance's state: no records to write, the patterns still to compare.
void getNewChunk(benchmark::State& state) { measureGetChunk(state, *InstancePtr(createInstance(nullptr))); }

BENCHMARK(getNewChunk)->Unit(benchmark::kMicrosecond);

// Argument 1: with 32 sample edits per pad, whose replay over the kit's sounds is most of the cost;
// 0: the same state without them, the kit change and everything else.
void setFullChunk(benchmark::State& state) {
  InstancePtr source = fullState(state.range(0) != 0);
  std::string text;
  buildStateChunk(*source, text);
  InstancePtr instance(createInstance(nullptr));
  for (auto _ : state) {
    benchmark::DoNotOptimize(applyStateChunk(*instance, text.data(), text.size()));
  }
}

BENCHMARK(setFullChunk)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The part of setFullChunk/1 that its edits add: sixteen chains of 32 records replayed over the
// kit's sounds and swapped in, without the text or the kit change.
void restoreChunkEdits(benchmark::State& state) {
  InstancePtr source = fullState();
  PadEditRecords pads[kPadCount];
  for (int pad = 0; pad < kPadCount; ++pad) {
    pads[pad].present = true;
    pads[pad].count = copyPadEdits(source->engine, pad, pads[pad].edits);
  }
  InstancePtr instance(createInstance(nullptr));
  for (auto _ : state) {
    state.PauseTiming();  // a pad that has its chain already is not replayed
    for (int pad = 0; pad < kPadCount; ++pad) resetPadEdits(instance->engine, pad);
    state.ResumeTiming();
    benchmark::DoNotOptimize(restorePadEdits(instance->engine, pads));
  }
}

BENCHMARK(restoreChunkEdits)->Unit(benchmark::kMillisecond);

}  // namespace
