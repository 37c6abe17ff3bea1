// Defaults and the single way a parameter value reaches the engine.
#include "host/parameters.h"

#include <atomic>
#include <cmath>

#include "host/host_callback.h"
#include "host/plugin_instance.h"

namespace {

// Host automation, the editor and chunk restore write while the audio thread reads:
// each field is one indivisible 32-bit (or byte) store.
template <typename T>
void publish(T& field, T value) {
  std::atomic_ref<T>(field).store(value, std::memory_order_relaxed);
}

constexpr float kGlobalDefaults[kGlobalParameterCount] = {
    0.85f, 0.0f, 0.54f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f,
    0.0f,  0.0f, 0.0f,  0.55f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
};

constexpr float kPadDefaults[kPadParameterKinds] = {
    0.9f, 0.5f, 0.5f, 0.5f, 0.5f, 1.0f, 0.0f, 0.0f, 0.02f, 0.35f, 0.0f, 0.1f, 0.0f, 0.0f, 0.65f, 0.0f, 0.0f,
};

void applyPadValue(PadChannel& pad, int kind, float v) {
  const double d = v;
  switch (kind) {
    case kPadVol: publish(pad.volume, 1.5f * v); break;
    case kPadPan: publish(pad.pan, 2.0f * v - 1.0f); break;
    case kPadPtch: publish(pad.pitch, nearestWhole(48.0 * d - 24.0)); break;
    case kPadFine: publish(pad.fine, 200.0f * v - 100.0f); break;
    case kPadGate: publish(pad.gate, 2.0f * v + 0.01f); break;
    case kPadCut: publish(pad.cutoff, static_cast<float>(20.0 * std::pow(1000.0, d))); break;
    case kPadRes: publish(pad.resonance, 0.98f * v); break;
    case kPadFltM: publish(pad.filterMode, static_cast<int>(3.99f * v)); break;
    case kPadAtk: publish(pad.attack, v * v + 0.0001f); break;
    case kPadDec: publish(pad.decay, 3.0f * v * v + 0.005f); break;
    case kPadSus: publish(pad.sustain, v); break;
    case kPadRel: publish(pad.release, 3.0f * v * v + 0.005f); break;
    case kPadChok: publish(pad.chokeGroup, static_cast<int>(16.0f * v)); break;
    case kPadBus: publish(pad.bus, nearestWhole(15.0 * d)); break;
    case kPadDuck: publish(pad.duck, v); break;
    case kPadMute: publish(pad.mute, v > 0.5f); break;
    case kPadSolo: publish(pad.solo, v > 0.5f); break;
    default: break;
  }
}

// Only these globals drive the engine; the rest are stored for the host and the chunk.
// Swing needs no field of its own: the clock reads the stored value at each block start.
void applyGlobalValue(PluginInstance& instance, int index, float v) {
  switch (index) {
    case kParamMstrVol: publish(instance.mix.masterVolTarget, v); break;
    case kParamMagic: publish(instance.mix.magicAmount, v); break;
    case kParamSCThres: instance.sidechain.scThresholdDb.store(40.0f * v - 40.0f, std::memory_order_relaxed); break;
    case kParamSCRatio: instance.sidechain.scRatio.store(19.0f * v + 1.0f, std::memory_order_relaxed); break;
    default: break;
  }
}

}  // namespace

void setParameterDefaults(PluginInstance& instance) {
  for (int index = 0; index < kGlobalParameterCount; ++index) instance.params[index] = kGlobalDefaults[index];
  for (int kind = 0; kind < kPadParameterKinds; ++kind)
    for (int pad = 0; pad < kPadCount; ++pad) instance.params[padParameterIndex(kind, pad)] = kPadDefaults[kind];
  // Pad 1 is the default sidechain source and does not duck itself.
  instance.params[padParameterIndex(kPadDuck, 0)] = 0.0f;
}

void applyParameter(PluginInstance& instance, int index, float value, bool notifyHost) {
  if (!isParameterIndex(index)) return;
  // A NaN from a host would poison every stage it reaches; it changes nothing.
  if (std::isnan(value)) return;
  const float v = value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
  publish(instance.params[index], v);
  if (isPadParameter(index))
    applyPadValue(instance.pads[padParameterPad(index)], padParameterKind(index), v);
  else
    applyGlobalValue(instance, index, v);
  if (notifyHost) notifyHostAutomate(instance, index, v);
}
