// engine-session <delay-type 0..4> <magic 0..1> <output.wav> [<bands 1..24>]
// Plays 4 bars of the factory groove of kit 0 at 120 BPM through the plug-in's own audio callback,
// its kick sent to the send delay of the given character, with MAGIC at the given amount, and
// writes the master pair; with `bands`, every pad's EQ and the master's run that many bells.
// Hosts cannot reach the send delay (its sends are set in the editor), so the Linux and the
// Windows builds of the engine meet here to be compared.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <vector>

#include "engine/delay/delay.h"
#include "engine/eq_addressing.h"
#include "host/effect_record.h"
#include "host/parameters.h"
#include "host/plugin_instance.h"
#include "wave_writer.h"

namespace {

constexpr int kRate = 44100;
constexpr double kTempo = 120.0;
constexpr int kBlock = 512;
constexpr int kFrames = 4 * 4 * 60 * kRate / 120;  // 4 bars of 4/4

VstTimeInfo transport{};

// The host side: a playing transport at a fixed tempo, and nothing else.
VstIntPtr answerHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
  if (opcode == audioMasterVersion) return 2400;
  if (opcode == audioMasterGetTime) return reinterpret_cast<VstIntPtr>(&transport);
  return 0;
}

// The kick's steps of every bar send to the delay.
void shapeSession(PluginInstance& instance, int delayType, float magic) {
  applyParameter(instance, kParamMagic, magic, false);
  Engine& engine = instance.engine;
  engine.delay.delayType = delayType;
  for (Bar& bar : engine.patterns[engine.sequencer.currentPattern].lanes[0].bars)
    for (StepCell& step : bar.steps) step.delaySend = 0.7f;
}

// `count` bells of alternately -3 and +3 dB, 40 Hz apart, on the EQ.
void shapeEq(EqChain& chain, int count) {
  setEqBandCount(chain, count);
  for (int band = 0; band < count; ++band) {
    setEqType(chain, band, EqBell);
    setEqFreq(chain, band, 40.0f * static_cast<float>(band + 1));
    setEqGain(chain, band, band % 2 ? 3.0f : -3.0f);
  }
}

template <typename Number>
bool parseNumber(const char* text, Number low, Number high, Number& value) {
  const char* end = text + std::strlen(text);
  const auto [stop, error] = std::from_chars(text, end, value);
  return error == std::errc() && stop == end && value >= low && value <= high;
}

}  // namespace

int main(int argc, char** argv) {
  int delayType = 0, bands = 0;
  float magic = 0.0f;
  if ((argc != 4 && argc != 5) || !parseNumber(argv[1], 0, kDelayTypeCount - 1, delayType) ||
      !parseNumber(argv[2], 0.0f, 1.0f, magic) || (argc == 5 && !parseNumber(argv[4], 1, kEqSlots, bands))) {
    std::fputs("usage: engine-session <delay-type 0..4> <magic 0..1> <output.wav> [<bands 1..24>]\n", stderr);
    return 2;
  }
  PluginInstance* instance = createInstance(answerHost);
  AEffect* effect = instance ? createEffectRecord(*instance) : nullptr;
  if (!effect) return 1;
  effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, static_cast<float>(kRate));
  shapeSession(*instance, delayType, magic);
  if (bands > 0)
    for (int pad = -1; pad < kPadCount; ++pad) shapeEq(eqChainOf(instance->engine, pad), bands);
  transport.sampleRate = kRate;
  transport.tempo = kTempo;
  transport.flags = kVstTransportPlaying | kVstTempoValid | kVstPpqPosValid;

  std::vector<float> left(kFrames), right(kFrames);
  std::vector<std::vector<float>> channels(kMaxOutputs, std::vector<float>(kBlock));
  float* outputs[kMaxOutputs];
  for (int c = 0; c < kMaxOutputs; ++c) outputs[c] = channels[c].data();
  for (int done = 0; done < kFrames; done += kBlock) {
    const int frames = kFrames - done < kBlock ? kFrames - done : kBlock;
    transport.samplePos = done;
    transport.ppqPos = done * kTempo / 60.0 / kRate;
    effect->processReplacing(effect, nullptr, outputs, frames);
    std::copy_n(outputs[0], frames, left.begin() + done);
    std::copy_n(outputs[1], frames, right.begin() + done);
  }
  effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
  return writeFloatWave(argv[3], left, right, kRate) ? 0 : 1;
}
