// What the host shield adds to an audio block: an idle block through the shielded callback, and
// a tripped instance's silence, each output in its own guard.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/render_loop.h"
#include "host/effect_record.h"
#include "host/plugin_instance.h"

namespace {

constexpr int kBlock = 512;

struct ShieldRig {
  PluginInstance* instance = createInstance(nullptr);
  AEffect* effect = createEffectRecord(*instance);
  std::vector<std::vector<float>> buffers = std::vector<std::vector<float>>(kMaxOutputs, std::vector<float>(kBlock));
  float* pointers[kMaxOutputs] = {};

  ShieldRig() {
    for (int c = 0; c < kMaxOutputs; ++c) pointers[c] = buffers[c].data();
    for (int i = 0; i < kIdleBlocksBeforeSleep + 10; ++i) block();
  }
  ~ShieldRig() {
    destroyInstance(instance);
    delete effect;
  }
  void block() { effect->processReplacing(effect, nullptr, pointers, kBlock); }
};

void BM_ShieldedIdleBlock(benchmark::State& state) {
  ShieldRig rig;
  for (auto _ : state) {
    rig.block();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ShieldedIdleBlock);

void BM_TrippedSilenceBlock(benchmark::State& state) {
  ShieldRig rig;
  rig.instance->host.shieldTripped.store(true);
  for (auto _ : state) {
    rig.block();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_TrippedSilenceBlock);

}  // namespace
