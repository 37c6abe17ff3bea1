// Cost of the pad voice per output sample (read, filter, envelope, pan, declick, pad EQ),
// for one voice and for all sixteen sounding at once, as a multiple of real time at 44100 Hz.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench_noise.h"
#include "engine/voice.h"
#include "host/plugin_instance.h"

namespace {

constexpr float kBenchRate = 44100.0f;
constexpr int kBlockFrames = 512;
constexpr std::size_t kSampleFrames = 22050;  // half a second, the size of a kit sound

// Sixteen pads with half a second of noise, a resonant low-pass and a long sustain.
// shapedEq: the four bands cut and boost; otherwise they sit at their 0 dB defaults.
std::unique_ptr<PluginInstance> soundingInstance(bool shapedEq) {
  auto instance = std::make_unique<PluginInstance>();
  for (int k = 0; k < kPadCount; ++k) {
    PadChannel& pad = instance->pads[k];
    installDefaultEqBands(pad.eq, kBenchRate);
    if (shapedEq)
      for (int band = 0; band < 4; ++band) setEqGain(pad.eq, band, band % 2 ? -4.0f : 5.0f);
    resetVoice(pad, kBenchRate);
    pad.sample.left = benchNoise(kSampleFrames, 7u + static_cast<unsigned>(k));
    pad.sample.right = benchNoise(kSampleFrames, 101u + static_cast<unsigned>(k));
    pad.sample.sampleRate = 44100;
    pad.fine = 13.0f;  // a fractional read position on every sample
    pad.cutoff = 3000.0f;
    pad.resonance = 0.5f;
    pad.sustain = 0.8f;
    pad.gate = 2.0f;
    pad.pan = 0.3f;
  }
  return instance;
}

void keepSounding(PluginInstance& instance, int pad) {
  if (!instance.pads[pad].playing)
    triggerPad(instance, pad, 0.9f, kBenchRate, 0, false, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0);
}

void reportRealTime(benchmark::State& state, double frames) {
  state.SetItemsProcessed(static_cast<int64_t>(frames));
  state.counters["xRealTime"] = benchmark::Counter(frames / kBenchRate, benchmark::Counter::kIsRate);
}

// range(0): 1 for shaped EQ bands, 0 for the 0 dB defaults. One item = one voice-sample.
void BM_VoiceSample(benchmark::State& state) {
  auto instance = soundingInstance(state.range(0) != 0);
  PadChannel& pad = instance->pads[0];
  for (auto _ : state) {
    keepSounding(*instance, 0);
    float l = 0.0f, r = 0.0f;
    for (int n = 0; n < kBlockFrames; ++n) renderVoice(pad, l, r, 1.0f);
    benchmark::DoNotOptimize(l);
    benchmark::DoNotOptimize(r);
  }
  reportRealTime(state, static_cast<double>(state.iterations()) * kBlockFrames);
}

// All sixteen voices sounding into one sum; xRealTime counts output samples.
void BM_SixteenVoices(benchmark::State& state) {
  auto instance = soundingInstance(state.range(0) != 0);
  for (auto _ : state) {
    for (int k = 0; k < kPadCount; ++k) keepSounding(*instance, k);
    for (int n = 0; n < kBlockFrames; ++n) {
      // As the mixer does it: each voice into its own pair, then summed.
      float mixL = 0.0f, mixR = 0.0f;
      for (PadChannel& pad : instance->pads) {
        float l = 0.0f, r = 0.0f;
        renderVoice(pad, l, r, 0.8f);
        mixL += l;
        mixR += r;
      }
      benchmark::DoNotOptimize(mixL);
      benchmark::DoNotOptimize(mixR);
    }
  }
  reportRealTime(state, static_cast<double>(state.iterations()) * kBlockFrames);
}

BENCHMARK(BM_VoiceSample)->ArgName("shapedEq")->Arg(0)->Arg(1);
BENCHMARK(BM_SixteenVoices)->ArgName("shapedEq")->Arg(0)->Arg(1);

}  // namespace
