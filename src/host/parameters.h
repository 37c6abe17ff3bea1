// The 292 automatable parameters: values, names, labels and display texts.
#pragma once

#include <cmath>
#include <cstddef>

struct PluginInstance;

constexpr int kParameterCount = 292;
constexpr int kGlobalParameterCount = 20;
constexpr int kPadParameterKinds = 17;
// Hosts get names, labels and display texts of at most this many characters.
constexpr std::size_t kParameterTextChars = 7;

enum GlobalParameter : int {
  kParamMstrVol = 0,
  kParamMagic = 1,
  kParamSwing = 2,
  kParamPattern = 3,
  kParamBarPage = 4,
  kParamChnLen = 5,
  kParamChainOn = 6,
  kParamGlblSw = 7,
  kParamRndBar = 8,
  kParamRepDiv = 9,
  kParamRepTrip = 10,
  kParamRepDot = 11,
  kParamRepSend = 12,
  kParamSCThres = 13,
  kParamSCRatio = 14,
  kParamSCAtk = 15,
  kParamSCRel = 16,
  kParamSelPad = 17,
  kParamRsv18 = 18,
  kParamRsv19 = 19,
};

enum PadParameterKind : int {
  kPadVol = 0,
  kPadPan = 1,
  kPadPtch = 2,
  kPadFine = 3,
  kPadGate = 4,
  kPadCut = 5,
  kPadRes = 6,
  kPadFltM = 7,
  kPadAtk = 8,
  kPadDec = 9,
  kPadSus = 10,
  kPadRel = 11,
  kPadChok = 12,
  kPadBus = 13,
  kPadDuck = 14,
  kPadMute = 15,
  kPadSolo = 16,
};

// Hosts pass indexes as signed; anything negative is out of range too.
constexpr bool isParameterIndex(int index) { return static_cast<unsigned>(index) < static_cast<unsigned>(kParameterCount); }
// Per-pad parameters are laid out kind-major: all 16 pads of one kind, then the next kind.
constexpr int padParameterIndex(int kind, int pad) { return kGlobalParameterCount + 16 * kind + pad; }
constexpr bool isPadParameter(int index) { return index >= kGlobalParameterCount && index < kParameterCount; }
constexpr int padParameterKind(int index) { return (index - kGlobalParameterCount) / 16; }
constexpr int padParameterPad(int index) { return (index - kGlobalParameterCount) % 16; }

// Whole-number parameters (pitch, bus, pattern...) round halves away from zero, the engine
// value and its display alike.
inline int nearestWhole(double x) { return static_cast<int>(std::round(x)); }

// Defaults go into the stored values only; the engine keeps its own defaults.
void setParameterDefaults(PluginInstance& instance);
// Clamps, stores and applies; tells the host only when notifyHost is set.
void applyParameter(PluginInstance& instance, int index, float value, bool notifyHost);
// Whatever resets a pad's engine fields (a kit, a chop) calls this after: each of the pad's 17
// parameters takes the value its field stands for and is applied again, so that parameters and
// engine agree and a saved state reloads to the same sound. The host is not notified.
void adoptPadParameters(PluginInstance& instance, int pad);
// The same for the globals that drive the engine, once at creation: the engine starts from its own
// defaults (a 6:1 sidechain ratio, no ducking), and the parameters must say so before a first save.
void adoptGlobalParameters(PluginInstance& instance);
// A number typed in the parameter's display unit; false, changing nothing, where no typed value applies.
bool applyTypedValue(PluginInstance& instance, int index, double number);
// The normalised value a typed number stands for; false where no typed value applies.
bool typedValueToNormalised(int index, double number, float& normalised);

// Each writes a zero-terminated text of at most min(size-1, 7) characters; empty for an unknown index.
void parameterName(int index, char* text, std::size_t size);
void parameterLabel(int index, char* text, std::size_t size);
// The display text of the stored value.
void parameterDisplay(const PluginInstance& instance, int index, char* text, std::size_t size);
// The display text of any normalised value (the editor shows values it has not stored yet).
void parameterDisplayOf(int index, float value, char* text, std::size_t size);
