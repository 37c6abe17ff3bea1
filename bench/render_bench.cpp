// Whole-instance render cost per 512-frame block at 44100 Hz, as multiples of real time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "engine/delay/delay.h"
#include "engine/eq_addressing.h"
#include "engine/render_loop.h"
#include "engine/voice/voice.h"
#include "host/plugin_instance.h"

namespace {

constexpr int kBlock = 512;
constexpr double kRate = 44100.0;

// pointers aims into this object's own buffers and the destructor destroys the instance, so a rig
// must not be copied, nor a buffer resized, while it is in use.
struct RenderRig {
  PluginInstance* instance = createInstance(nullptr);
  std::vector<std::vector<float>> buffers = std::vector<std::vector<float>>(kMaxOutputs, std::vector<float>(kBlock));
  float* pointers[kMaxOutputs] = {};

  RenderRig() {
    for (int c = 0; c < kMaxOutputs; ++c) pointers[c] = buffers[c].data();
  }
  ~RenderRig() { destroyInstance(instance); }
  void render(bool playing) { renderBlock(instance->engine, pointers, kMaxOutputs, kBlock, BlockTransport{playing, 120.0}); }
};

void reportRealTime(benchmark::State& state) {
  // The counter is multiplied by the iterations and divided by the measured time. One block holds
  // 512 / 44100 = 11.6 ms of audio, so a block rendered in 0.1 ms reports about 116.
  state.counters["xRealTime"] = benchmark::Counter(kBlock / kRate, benchmark::Counter::kIsIterationInvariantRate);
}

// Averages many calls in one clock reading, since a single block is too short to time well. Both
// kinds of work go through the same function pointer, so the call overhead is alike on each side
// of the ratio.
double secondsPerBlock(RenderRig& rig, void (*work)(RenderRig&), int blocks) {
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < blocks; ++i) work(rig);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / blocks;
}

void clearOnly(RenderRig& rig) {
  for (float* channel : rig.pointers) std::memset(channel, 0, sizeof(float) * kBlock);
  // Makes the compiler treat the cleared buffers as read; without it the memsets could be dropped
  // and the floor would come out too low.
  benchmark::ClobberMemory();
}

void renderStopped(RenderRig& rig) { rig.render(false); }

void BM_RenderIdle(benchmark::State& state) {
  RenderRig rig;
  // Runs past the idle threshold, with ten blocks to spare, before timing starts, so the blocks
  // that lead up to sleep stay out of the result.
  for (int i = 0; i < kIdleBlocksBeforeSleep + 10; ++i) rig.render(false);
  for (auto _ : state) {
    rig.render(false);
    benchmark::ClobberMemory();
  }
  reportRealTime(state);
  // The floor: merely clearing the 32 outputs, measured beside it.
  double floor = secondsPerBlock(rig, clearOnly, 20000);
  double idle = secondsPerBlock(rig, renderStopped, 20000);
  // Both averages are taken after the timed loop and leave xRealTime untouched. An idle block of 3
  // us over a floor of 2 us would give 1.5.
  state.counters["idleOverClearing"] = idle / floor;
}
BENCHMARK(BM_RenderIdle);

void BM_RenderFactoryGroove(benchmark::State& state) {
  RenderRig rig;
  for (auto _ : state) {
    rig.render(true);
    benchmark::ClobberMemory();
  }
  reportRealTime(state);
}
BENCHMARK(BM_RenderFactoryGroove);

// range(0) pads, from pad 1 on, struck together every 16th note at 120 BPM, the transport stopped.
void BM_RenderPadsStruck(benchmark::State& state) {
  RenderRig rig;
  const int pads = static_cast<int>(state.range(0));
  constexpr int kSixteenth = 5512;  // samples at 44100 Hz
  // Starting at a full sixteenth makes the very first block strike: 5512 + 512 = 6024 passes the
  // limit and leaves 512.
  int sinceStrike = kSixteenth;
  const VoiceStart start{1.0f, static_cast<float>(kRate), 0, false, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f};
  for (auto _ : state) {
    if ((sinceStrike += kBlock) >= kSixteenth) {
      // Subtracting rather than zeroing carries the remainder over, so strikes average 5512
      // samples apart though they fall on block starts. From 512, ten more blocks reach 5632 and
      // leave 120; the next strike then takes eleven.
      sinceStrike -= kSixteenth;
      for (int pad = 0; pad < pads; ++pad) triggerPad(rig.instance->engine, pad, start, 0.0f, 0.0);
    }
    rig.render(false);
    benchmark::ClobberMemory();
  }
  reportRealTime(state);
}
BENCHMARK(BM_RenderPadsStruck)->ArgName("pads")->Arg(1)->Arg(4)->Arg(16);

// All 16 pads struck on every step, 24 active bands on every EQ, MAGIC at 1, shimmer with full feedback.
void loadWorstCase(PluginInstance& instance) {
  // Only the pattern current at this moment is loaded, so the sequencer has to stay on it for the
  // load to last.
  Pattern& pattern = instance.engine.patterns[instance.engine.sequencer.currentPattern];
  for (Lane& lane : pattern.lanes)
    for (Bar& bar : lane.bars)
      for (StepCell& step : bar.steps) {
        step.velocity = 1.0f;
        step.delaySend = 0.5f;
      }
  auto fillEq = [](EqChain& chain) {
    setEqBandCount(chain, kEqSlots);
    for (int band = 0; band < kEqSlots; ++band) {
      setEqType(chain, band, 0);
      // Spreads the bands evenly, from 40 Hz for band 0 to 960 Hz for band 23.
      setEqFreq(chain, band, 40.0f * static_cast<float>(band + 1));
      // No band is left at 0 dB, where it would take the cheap pass-through; alternating the sign
      // keeps the gains from piling up.
      setEqGain(chain, band, band % 2 ? 3.0f : -3.0f);
    }
  };
  for (int pad = 0; pad < kPadCount; ++pad) fillEq(eqChainOf(instance.engine, pad));
  // Pad -1 addresses the master's chain.
  fillEq(eqChainOf(instance.engine, -1));
  instance.engine.mix.magicAmount = 1.0f;
  instance.engine.delay.delayType = kDelayShimmer;
  instance.engine.delay.feedback = 1.0f;
}

void BM_RenderWorstCase(benchmark::State& state) {
  RenderRig rig;
  loadWorstCase(*rig.instance);
  for (auto _ : state) {
    rig.render(true);
    benchmark::ClobberMemory();
  }
  reportRealTime(state);
}
BENCHMARK(BM_RenderWorstCase);

}  // namespace
