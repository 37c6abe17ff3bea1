#include "host/pad_voice_presets.h"

#include "engine/pad_install.h"
#include "host/parameters.h"
#include "host/plugin_instance.h"

namespace {

// A value in the parameter's own unit (seconds as milliseconds, Hz, cents, ...), limited to its range.
void applyTyped(PluginInstance& instance, int pad, int kind, double number) {
  float normalised = 0.0f;
  const int index = padParameterIndex(kind, pad);
  if (typedValueToNormalised(index, number, normalised)) applyParameter(instance, index, normalised, true);
}

// The volume is linear, 1.5 at full scale; its typed value is in decibels of the knob's scale.
void applyGain(PluginInstance& instance, int pad, float gain) {
  applyParameter(instance, padParameterIndex(kPadVol, pad), gain / 1.5f, true);
}

// Mode m of the four is the value m / 3 (3.99 x m / 3 truncates to m).
void applyFilterMode(PluginInstance& instance, int pad, int mode) {
  applyParameter(instance, padParameterIndex(kPadFltM, pad), static_cast<float>(mode) / 3.0f, true);
}

}  // namespace

void applyRandomKitVoice(PluginInstance& instance, int pad) {
  applyGain(instance, pad, kFactoryVoice.volume);
  applyTyped(instance, pad, kPadPan, 100.0 * kFactoryVoice.pan);
  applyFilterMode(instance, pad, kFactoryVoice.filterMode);
  applyTyped(instance, pad, kPadCut, kFactoryVoice.cutoff);
}

void applyChopVoice(PluginInstance& instance, int pad, float sliceSeconds) {
  applyGain(instance, pad, 0.92f);
  applyTyped(instance, pad, kPadPan, 0.0);
  applyTyped(instance, pad, kPadPtch, 0.0);
  applyTyped(instance, pad, kPadFine, 0.0);
  applyTyped(instance, pad, kPadAtk, 1.0);
  applyTyped(instance, pad, kPadDec, 650.0);
  applyTyped(instance, pad, kPadSus, 100.0);
  applyTyped(instance, pad, kPadRel, 18.0);
  // A slice of a long file lasts longer than the 2.01 s the Gate parameter reaches.
  applyTyped(instance, pad, kPadGate, 1000.0 * sliceSeconds);
  applyTyped(instance, pad, kPadChok, 1.0);
  applyFilterMode(instance, pad, FilterOff);
  applyTyped(instance, pad, kPadCut, 20000.0);
}
