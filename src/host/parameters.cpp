// Defaults and the single way a parameter value reaches the engine.
#include "host/parameters.h"

#include <algorithm>
#include <cmath>

#include "host/host_callback.h"
#include "host/plugin_instance.h"

namespace {

// In GlobalParameter order. These are normalised values, not units: the threshold's 0.55 stands
// for -18 dB.
constexpr float kGlobalDefaults[kGlobalParameterCount] = {
    0.85f, 0.0f, 0.54f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f,
    0.0f,  0.0f, 0.0f,  0.55f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
};

constexpr float kPadDefaults[kPadParameterKinds] = {
    0.9f, 0.5f, 0.5f, 0.5f, 0.5f, 1.0f, 0.0f, 0.0f, 0.02f, 0.35f, 0.0f, 0.1f, 0.0f, 0.0f, 0.65f, 0.0f, 0.0f,
};

// Casts to the field's own type, so a fractional value sent to an int field is truncated; callers
// that want rounding do it first.
template <typename T, typename V>
void store(Shared<T>& field, V value) {
  field.store(static_cast<T>(value));
}

// Expects v within 0..1, which applyParameter ensures. Each formula has a counterpart in
// padParameterValue and in padDisplay; changing one alone makes saved values or shown texts
// disagree with the engine.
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
    // 3.99 keeps full scale at mode 3; a factor of 4 would give a fifth mode at exactly 1.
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

// The inverse of applyPadValue: the normalised value that gives the field (clamped by the caller).
float padParameterValue(const PadChannel& pad, int kind) {
  // Results may fall outside 0..1 when a field lies beyond what its parameter reaches, so they go
  // through applyParameter before being stored.
  switch (kind) {
    case kPadVol: return pad.volume / 1.5f;
    case kPadPan: return (pad.pan + 1.0f) / 2.0f;
    // Pitch 12 gives 36 / 48 = 0.75, and applyPadValue turns that back into 12.
    case kPadPtch: return static_cast<float>(pad.pitch + 24) / 48.0f;
    case kPadFine: return (pad.fine + 100.0f) / 200.0f;
    case kPadGate: return (pad.gate - 0.01f) / 2.0f;
    // Undoes 20 x 1000^v. A cutoff below 20 Hz gives a negative result, which the clamp turns into
    // 0.
    case kPadCut: return static_cast<float>(std::log(pad.cutoff / 20.0) / std::log(1000.0));
    case kPadRes: return pad.resonance / 0.98f;
    case kPadFltM: return static_cast<float>(pad.filterMode) / 3.0f;  // trunc(3.99 m / 3) = m for 0..3
    // The floor at zero keeps a time shorter than the parameter's minimum from taking the root of
    // a negative number; it becomes 0, the shortest setting.
    case kPadAtk: return std::sqrt(std::max(0.0f, pad.attack - 0.0001f));
    case kPadDec: return std::sqrt(std::max(0.0f, (pad.decay - 0.005f) / 3.0f));
    case kPadSus: return pad.sustain;
    case kPadRel: return std::sqrt(std::max(0.0f, (pad.release - 0.005f) / 3.0f));
    // Sixteenths are exact in a float, so the truncation in applyPadValue returns the same group:
    // 5 / 16 gives 5 again.
    case kPadChok: return static_cast<float>(pad.chokeGroup) / 16.0f;
    case kPadBus: return static_cast<float>(pad.bus) / 15.0f;
    case kPadDuck: return pad.duck;
    case kPadMute: return pad.mute ? 1.0f : 0.0f;
    case kPadSolo: return pad.solo ? 1.0f : 0.0f;
    default: return 0.0f;
  }
}

// The inverse of applyGlobalValue for the globals it applies; -1 for the stored-only ones.
float globalParameterValue(const Engine& engine, int index) {
  switch (index) {
    case kParamMstrVol: return engine.mix.masterVolTarget;
    case kParamMagic: return engine.mix.magicAmount;
    case kParamSwing: return engine.sequencer.swingAmount;
    case kParamSCThres: return (engine.sidechain.scThresholdDb.load(std::memory_order_relaxed) + 40.0f) / 40.0f;
    case kParamSCRatio: return (engine.sidechain.scRatio.load(std::memory_order_relaxed) - 1.0f) / 19.0f;
    // A negative marker works because values within range never map below 0. A threshold under -40
    // dB or a ratio under 1 also comes out negative and is treated the same way.
    default: return -1.0f;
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

// Stores directly instead of calling applyParameter, which would also change the engine.
void setParameterDefaults(PluginInstance& instance) {
  for (int index = 0; index < kGlobalParameterCount; ++index) instance.params[index].store(kGlobalDefaults[index]);
  for (int kind = 0; kind < kPadParameterKinds; ++kind)
    for (int pad = 0; pad < kPadCount; ++pad) instance.params[padParameterIndex(kind, pad)].store(kPadDefaults[kind]);
  // Pad 1 is the default sidechain source and does not duck itself.
  instance.params[padParameterIndex(kPadDuck, 0)].store(0.0f);
}

// Each field is read, normalised and written back, so one beyond its parameter's range is pulled
// in: a gate of 5 s gives 2.495, is clamped to 1 and becomes 2.01 s. Writing while reading the
// same pad is fine because each kind touches only its own field.
void adoptPadParameters(PluginInstance& instance, int pad) {
  if (pad < 0 || pad >= kPadCount) return;
  const PadChannel& channel = instance.engine.pads[pad];
  for (int kind = 0; kind < kPadParameterKinds; ++kind)
    applyParameter(instance, padParameterIndex(kind, pad), padParameterValue(channel, kind), false);
}

void adoptGlobalParameters(PluginInstance& instance) {
  for (int index = 0; index < kGlobalParameterCount; ++index) {
    const float value = globalParameterValue(instance.engine, index);
    // Skipping negatives leaves the stored value of every global without an engine field as it
    // was.
    if (value >= 0.0f) applyParameter(instance, index, value, false);
  }
}

// The value is clamped, stored and applied before the host hears of it, so a host that reads the
// parameter back during the notification gets the new value. The host is told the clamped value,
// not the one passed in.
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
