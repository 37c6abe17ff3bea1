// Numbers typed into the editor's value entry, read in each parameter's display unit.
#include <algorithm>
#include <cmath>

#include "host/parameters.h"
#include "host/plugin_instance.h"
#include "host/session_vault.h"

namespace {

double percent(double x) { return std::clamp(x, 0.0, 100.0) / 100.0; }
// Decay and release share one curve: seconds = 3 v^2 + 0.005.
double longEnvelopeTime(double ms) { return std::sqrt(std::clamp((ms - 5.0) / 3000.0, 0.0, 1.0)); }

bool globalTypedValue(int index, double x, double& v) {
  switch (index) {
    case kParamMstrVol:
    case kParamMagic:
    case kParamSwing: v = percent(x); return true;
    // Maps -40..0 onto 0..1, so -10 gives 30 / 40 = 0.75.
    case kParamSCThres: v = (std::clamp(x, -40.0, 0.0) + 40.0) / 40.0; return true;
    // Maps 1..20 onto 0..1: 10.5 gives 9.5 / 19 = 0.5, and anything below 1 gives 0.
    case kParamSCRatio: v = x < 1.0 ? 0.0 : (std::min(x, 20.0) - 1.0) / 19.0; return true;
    default: return false;
  }
}

bool padTypedValue(int kind, double x, double& v) {
  switch (kind) {
    // Read as decibels on the volume knob's -36..+6 scale.
    case kPadVol: v = (std::clamp(x, -36.0, 6.0) + 36.0) / 42.0; return true;
    case kPadPan:
    case kPadFine: v = (std::clamp(x, -100.0, 100.0) + 100.0) / 200.0; return true;
    case kPadPtch: v = (std::clamp(x, -24.0, 24.0) + 24.0) / 48.0; return true;
    // Anything below 10 gives 0, as 10 itself does; 1010 gives 0.5, and 2010 or more gives 1.
    case kPadGate: v = x < 10.0 ? 0.0 : (std::min(x, 2010.0) - 10.0) / 2000.0; return true;
    // A logarithmic scale over three decades: 200 is ten times 20, so it gives 1 / 3. Clamping
    // first keeps the logarithm's argument at 1 or more.
    case kPadCut: v = std::log10(std::clamp(x, 20.0, 20000.0) / 20.0) / 3.0; return true;
    case kPadRes: v = std::clamp(x, 0.0, 98.0) / 98.0; return true;
    // The inverse of 1000 v^2 + 0.1: typing 250.1 gives the root of 0.25, which is 0.5.
    case kPadAtk: v = std::sqrt(std::clamp((x - 0.1) / 1000.0, 0.0, 1.0)); return true;
    case kPadDec:
    // By the shared curve, 755 ms gives 750 / 3000 = 0.25, whose root is 0.5.
    case kPadRel: v = longEnvelopeTime(x); return true;
    case kPadSus:
    case kPadDuck: v = percent(x); return true;
    // The factor is 1 / 16, so 4 gives 0.25; fractions are not rounded here.
    case kPadChok: v = std::clamp(x, 0.0, 16.0) * 0.0625; return true;
    default: return false;
  }
}

}  // namespace

// On false, normalised is left as the caller set it, whether the index is unknown, the number is
// not finite or the parameter takes no typed number.
bool typedValueToNormalised(int index, double number, float& normalised) {
  if (!isParameterIndex(index)) return false;
  // Only a finite number can stand for a knob position.
  if (!std::isfinite(number)) return false;
  double v = 0.0;
  bool takesNumber = isPadParameter(index) ? padTypedValue(padParameterKind(index), number, v)
                                           : globalTypedValue(index, number, v);
  if (!takesNumber) return false;
  normalised = static_cast<float>(std::clamp(v, 0.0, 1.0));
  return true;
}

// The value is applied before the save so that the saved session is built from the changed state.
// True means the number was accepted; a failed save does not alter the result.
bool applyTypedValue(PluginInstance& instance, int index, double number) {
  float normalised = 0.0f;
  if (!typedValueToNormalised(index, number, normalised)) return false;
  applyParameter(instance, index, normalised, true);
  saveSessionNow(instance);
  return true;
}
