// Cost of the pad voice per output sample (read, filter, envelope, pan, declick, pad EQ),
// for one voice and for all sixteen sounding at once, as a multiple of real time at 44100 Hz
// and in nanoseconds per voice-sample.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "bench_noise.h"
#include "engine/voice/voice.h"
#include "engine/voice/voice_steps.h"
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
    PadChannel& pad = instance->engine.pads[k];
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
  if (!instance.engine.pads[pad].playing)
    triggerPad(instance.engine, pad, VoiceStart{0.9f, kBenchRate, 0, false, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f}, 0.0f, 0.0);
}

// frames: output samples; voices: how many sound in each.
void reportRealTime(benchmark::State& state, double frames, int voices) {
  const double voiceSamples = frames * voices;
  state.SetItemsProcessed(static_cast<int64_t>(voiceSamples));
  state.counters["xRealTime"] = benchmark::Counter(frames / kBenchRate, benchmark::Counter::kIsRate);
  state.counters["nsPerVoiceSample"] =
      benchmark::Counter(voiceSamples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// range(0): 1 for shaped EQ bands, 0 for the 0 dB defaults. One item = one voice-sample.
void BM_VoiceSample(benchmark::State& state) {
  auto instance = soundingInstance(state.range(0) != 0);
  PadChannel& pad = instance->engine.pads[0];
  for (auto _ : state) {
    keepSounding(*instance, 0);
    float l = 0.0f, r = 0.0f;
    for (int n = 0; n < kBlockFrames; ++n) renderVoice(pad, l, r, 1.0f);
    benchmark::DoNotOptimize(l);
    benchmark::DoNotOptimize(r);
  }
  reportRealTime(state, static_cast<double>(state.iterations()) * kBlockFrames, 1);
}

// One voice over whole blocks.
void BM_VoiceSpan(benchmark::State& state) {
  auto instance = soundingInstance(state.range(0) != 0);
  PadChannel& pad = instance->engine.pads[0];
  std::vector<float> duck(kBlockFrames, 0.8f), left(kBlockFrames), right(kBlockFrames);
  for (auto _ : state) {
    keepSounding(*instance, 0);
    renderVoiceSpan(pad, duck.data(), kBlockFrames, {left.data(), right.data()});
    benchmark::DoNotOptimize(left.data());
    benchmark::ClobberMemory();
  }
  reportRealTime(state, static_cast<double>(state.iterations()) * kBlockFrames, 1);
}

// All sixteen voices as the mixer renders them: each pad over the whole block into its own
// buffers, then added into the block's sum.
void BM_SixteenVoices(benchmark::State& state) {
  auto instance = soundingInstance(state.range(0) != 0);
  std::vector<float> duck(kBlockFrames, 0.8f), padL(kBlockFrames), padR(kBlockFrames);
  std::vector<float> mixL(kBlockFrames), mixR(kBlockFrames);
  for (auto _ : state) {
    for (int k = 0; k < kPadCount; ++k) keepSounding(*instance, k);
    std::fill(mixL.begin(), mixL.end(), 0.0f);
    std::fill(mixR.begin(), mixR.end(), 0.0f);
    for (PadChannel& pad : instance->engine.pads) {
      renderVoiceSpan(pad, duck.data(), kBlockFrames, {padL.data(), padR.data()});
      for (int n = 0; n < kBlockFrames; ++n) {
        mixL[static_cast<std::size_t>(n)] += padL[static_cast<std::size_t>(n)];
        mixR[static_cast<std::size_t>(n)] += padR[static_cast<std::size_t>(n)];
      }
    }
    benchmark::DoNotOptimize(mixL.data());
    benchmark::DoNotOptimize(mixR.data());
    benchmark::ClobberMemory();
  }
  reportRealTime(state, static_cast<double>(state.iterations()) * kBlockFrames, kPadCount);
}

// The same, sample by sample: every voice in turn for each output sample.
void BM_SixteenVoicesBySample(benchmark::State& state) {
  auto instance = soundingInstance(state.range(0) != 0);
  for (auto _ : state) {
    for (int k = 0; k < kPadCount; ++k) keepSounding(*instance, k);
    for (int n = 0; n < kBlockFrames; ++n) {
      float mixL = 0.0f, mixR = 0.0f;
      for (PadChannel& pad : instance->engine.pads) {
        float l = 0.0f, r = 0.0f;
        renderVoice(pad, l, r, 0.8f);
        mixL += l * pad.smoothedVol;
        mixR += r * pad.smoothedVol;
      }
      benchmark::DoNotOptimize(mixL);
      benchmark::DoNotOptimize(mixR);
    }
  }
  reportRealTime(state, static_cast<double>(state.iterations()) * kBlockFrames, kPadCount);
}

BENCHMARK(BM_VoiceSample)->ArgName("shapedEq")->Arg(0)->Arg(1);
BENCHMARK(BM_VoiceSpan)->ArgName("shapedEq")->Arg(0)->Arg(1);
BENCHMARK(BM_SixteenVoices)->ArgName("shapedEq")->Arg(0)->Arg(1);
BENCHMARK(BM_SixteenVoicesBySample)->ArgName("shapedEq")->Arg(0)->Arg(1);

}  // namespace
