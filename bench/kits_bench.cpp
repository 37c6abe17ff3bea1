// Cost of a kit change: all sixteen pads synthesised and installed.
#include <benchmark/benchmark.h>

#include <memory>

#include "host/kit_selection.h"
#include "host/plugin_instance.h"
#include "kits/kit_table.h"
#include "kits/pad_synthesis.h"

namespace {

void selectKitAtRate(benchmark::State& state) {
  auto instance = std::make_unique<PluginInstance>();
  // The rate is fixed before the first selectKit, so a run measures kit changes at 44100 or at
  // 96000, not a move between them.
  instance->engine.mix.hostRate = static_cast<float>(state.range(0));
  int kit = 0;
  for (auto _ : state) {
    selectKit(*instance, kit);
    // Steps of 37 keep successive iterations on different kits; as 37 is prime, every kit comes up
    // before one repeats unless kKitCount is a multiple of 37.
    kit = (kit + 37) % kKitCount;
    benchmark::DoNotOptimize(instance->engine.pads[0].sample.left.data());
  }
  state.SetLabel("all 16 pads");
}

BENCHMARK(selectKitAtRate)->Arg(44100)->Arg(96000)->Unit(benchmark::kMillisecond);

void synthesizeOnePad(benchmark::State& state) {
  auto instance = std::make_unique<PluginInstance>();
  const auto pad = static_cast<std::uint32_t>(state.range(0));
  for (auto _ : state) {
    synthesizePad(*instance, pad, 0);
    benchmark::DoNotOptimize(instance->engine.pads[pad].sample.left.data());
  }
}

// DenseRange includes both ends, giving one run per pad.
BENCHMARK(synthesizeOnePad)->DenseRange(0, 15)->Unit(benchmark::kMicrosecond);

}  // namespace
