// Defaults and the single way a parameter value reaches the engine.
#include "host/parameters.h"

#include <cmath>

#include "host/host_callback.h"
#include "host/plugin_instance.h"

namespace {

constexpr float kGlobalDefaults[kGlobalParameterCount] = {
    0.85f, 0.0f, 0.54f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f,
    0.0f,  0.0f, 0.0f,  0.55f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
};

constexpr float kPadDefaults[kPadParameterKinds] = {
    0.9f, 0.5f, 0.5f, 0.5f, 0.5f, 1.0f, 0.0f, 0.0f, 0.02f, 0.35f, 0.0f, 0.1f, 0.0f, 0.0f, 0.65f, 0.0f, 0.0f,
};

template <typename T, typename V>
void store(Shared<T>& field, V value) {
  field.store(static_cast<T>(value));
}

void applyPadValue(PadChannel& pad, int kind, float v) {
  const double d = v;
  switch (kind) {
    case kPadVol: store(pad.volume, 1.5f * v); break;
    case kPadPan: store(pad.pan, 2.0f * v - 1.0f); break;
    case kPadPtch: store(pad.pitch, nearestWhole(48.0 * d - 24.0)); break;
    case kPadFine: store(pad.fine, 200.0f * v - 100.0f); break;
    case kPadGate: store(pad.gate, 2.0f * v + 0.01f); break;
    case kPadCut: store(pad.cutoff, static_cast<float>(20.0 * std::pow(1000.0, d))); break;
    case kPadRes: store(pad.resonance, 0.98f * v); break;
    case kPadFltM: store(pad.filterMode, static_cast<int>(3.99f * v)); break;
    case kPadAtk: store(pad.attack, v * v + 0.0001f); break;
    case kPadDec: store(pad.decay, 3.0f * v * v + 0.005f); break;
    case kPadSus: store(pad.sustain, v); break;
    case kPadRel: store(pad.release, 3.0f * v * v + 0.005f); break;
    case kPadChok: store(pad.chokeGroup, static_cast<int>(16.0f * v)); break;
    case kPadBus: store(pad.bus, nearestWhole(15.0 * d)); break;
    case kPadDuck: store(pad.duck, v); break;
    case kPadMute: store(pad.mute, v > 0.5f); break;
    case kPadSolo: store(pad.solo, v > 0.5f); break;
    default: break;
  }
}

// Only these globals drive the engine; the rest are stored for the host and the chunk.
void applyGlobalValue(Engine& engine, int index, float v) {
  switch (index) {
    case kParamMstrVol: engine.mix.masterVolTarget.store(v); break;
    case kParamMagic: engine.mix.magicAmount.store(v); break;
    case kParamSwing: engine.sequencer.swingAmount.store(v); break;
    case kParamSCThres: engine.sidechain.scThresholdDb.store(40.0f * v - 40.0f, std::memory_order_relaxed); break;
    case kParamSCRatio: engine.sidechain.scRatio.store(19.0f * v + 1.0f, std::memory_order_relaxed); break;
    default: break;
  }
}

}  // namespace

void setParameterDefaults(PluginInstance& instance) {
  for (int index = 0; index < kGlobalParameterCount; ++index) instance.params[index].store(kGlobalDefaults[index]);
  for (int kind = 0; kind < kPadParameterKinds; ++kind)
    for (int pad = 0; pad < kPadCount; ++pad) instance.params[padParameterIndex(kind, pad)].store(kPadDefaults[kind]);
  // Pad 1 is the default sidechain source and does not duck itself.
  instance.params[padParameterIndex(kPadDuck, 0)].store(0.0f);
}

void applyParameter(PluginInstance& instance, int index, float value, bool notifyHost) {
  if (!isParameterIndex(index)) return;
  // A NaN from a host would poison every stage it reaches; it changes nothing.
  if (std::isnan(value)) return;
  const float v = value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
  instance.params[index].store(v);
  if (isPadParameter(index))
    applyPadValue(instance.engine.pads[padParameterPad(index)], padParameterKind(index), v);
  else
    applyGlobalValue(instance.engine, index, v);
  if (notifyHost) notifyHostAutomate(instance, index, v);
}
