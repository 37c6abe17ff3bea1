// Names, unit labels and display texts of the parameters as a host shows them.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "shared/decimal_text.h"
#include "host/host_text.h"
#include "host/parameters.h"
#include "host/plugin_instance.h"

namespace {

// GlobalParameter values index this row and the labels below, so all three must keep the same
// order; a list shorter than the count would end in null pointers.
constexpr const char* kGlobalNames[kGlobalParameterCount] = {
    "MstrVol", "Magic",   "Swing",   "Pattern", "BarPage", "ChnLen", "ChainOn", "GlblSw", "RndBar", "RepDiv",
    "RepTrip", "RepDot",  "RepSend", "SCThres", "SCRatio", "SCAtk",  "SCRel",   "SelPad", "Rsv18",  "Rsv19",
};
constexpr const char* kGlobalLabels[kGlobalParameterCount] = {
    "%", "%", "%", "", "", "", "", "", "", "", "", "", "%", "dB", ":1", "ms", "ms", "", "", "",
};
// Indexed by PadParameterKind. parameterName puts three characters such as "P01" in front, which
// leaves four of the host's seven for the kind.
constexpr const char* kPadKindNames[kPadParameterKinds] = {
    "Vol", "Pan", "Ptch", "Fine", "Gate", "Cut", "Res", "FltM", "Atk",
    "Dec", "Sus", "Rel",  "Chok", "Bus",  "Duck", "Mute", "Solo",
};
constexpr const char* kPadKindLabels[kPadParameterKinds] = {
    "%", "%", "st", "ct", "ms", "Hz", "%", "", "ms", "ms", "%", "ms", "", "", "%", "", "",
};
constexpr const char* kRepeatDivisionNames[8] = {"1/2", "1/4", "1/8", "1/16", "1/32", "1/64", "1/128", "1/256"};
constexpr const char* kFilterModeNames[4] = {"LP", "BP", "HP", "OFF"};

// Room for every text before it is cut to the host's seven characters.
constexpr std::size_t kScratch = 32;

// The extra one is room for the terminating zero: a large buffer gets seven characters and the
// zero, a smaller one is filled only to its own size.
void handOut(const char* source, char* text, std::size_t size) {
  copyHostText(text, source, std::min(size, kParameterTextChars + 1));
}

int clampIndex(int i, int last) { return std::clamp(i, 0, last); }

// One display text, built before it is cut to the host's length.
struct Display {
  // Zeroed, so a kind without a case in padDisplay comes out as an empty text.
  char scratch[kScratch] = {};

  void fixed(double x, int decimals) { formatFixed(x, decimals, scratch, kScratch); }
  void signedFixed(double x) { formatSignedFixed(x, 0, scratch, kScratch); }
  // Whole numbers carry no decimal point, so printf is safe in any locale.
  void whole(const char* format, int a) { std::snprintf(scratch, kScratch, format, a); }
  void whole(const char* format, int a, int b) { std::snprintf(scratch, kScratch, format, a, b); }
  void word(const char* w) { copyHostText(scratch, w, kScratch); }
  void onOff(double d) { word(d > 0.5 ? "ON" : "OFF"); }
  // Writes over the terminating zero of the text built so far; the size passed on is what remains
  // of the buffer, so the joined text cannot run past it.
  void append(const char* tail) {
    std::size_t length = std::char_traits<char>::length(scratch);
    copyHostText(scratch + length, tail, kScratch - length);
  }
};

// Expects d within 0..1, as parameterDisplayOf ensures. Several texts leave out the unit, which
// parameterLabel supplies.
void globalDisplay(Display& out, int index, double d) {
  switch (index) {
    case kParamMstrVol:
    case kParamMagic:
    case kParamSwing:
    case kParamRepSend: out.fixed(100.0 * d, 0); break;
    // Sixteen patterns, counted from 1: 0 shows 1, 0.5 gives 7.5, rounds to 8 and shows 9, and 1
    // shows 16.
    case kParamPattern: out.whole("%d", nearestWhole(15.0 * d) + 1); break;
    case kParamBarPage:
    case kParamChnLen: out.whole("%d", nearestWhole(7.0 * d) + 1); break;
    case kParamChainOn:
    case kParamGlblSw:
    case kParamRndBar:
    case kParamRepTrip:
    case kParamRepDot: out.onOff(d); break;
    // The factor 7.99 instead of 8 keeps full scale on the last name: 1.0 truncates to 7, "1/256",
    // and 0.5 gives 3.995, so 3, "1/16".
    case kParamRepDiv: out.word(kRepeatDivisionNames[clampIndex(static_cast<int>(7.99 * d), 7)]); break;
    // Runs from -40 dB to 0 dB, the same line applyGlobalValue gives the engine: 0.55 shows -18.0.
    case kParamSCThres: out.fixed(40.0 * d - 40.0, 1); break;
    case kParamSCRatio: out.fixed(19.0 * d + 1.0, 1); break;
    case kParamSCAtk: out.fixed(50.0 * d + 0.5, 1); break;
    case kParamSCRel: out.fixed(490.0 * d + 10.0, 0); break;
    case kParamSelPad: out.whole("Pad %02d", nearestWhole(15.0 * d) + 1); break;
    default: out.fixed(d, 2); break;
  }
}

// Exponential from 20 Hz to 20 kHz: 0.5 gives 20 x 31.62, shown as 632, and 1 gives "20.0k". The
// "k" is part of the text because the label stays "Hz".
void cutoffDisplay(Display& out, double d) {
  double hz = 20.0 * std::pow(1000.0, d);
  if (hz >= 1000.0) {
    out.fixed(hz / 1000.0, 1);
    out.append("k");
  } else {
    out.fixed(hz, 0);
  }
}

void padDisplay(Display& out, int kind, double d) {
  switch (kind) {
    case kPadVol:
    case kPadSus:
    case kPadDuck: out.fixed(100.0 * d, 0); break;
    case kPadPan:
      // Less than one percent off centre counts as centred. Beyond that the sign tells the side:
      // 0.25 shows 50 with a minus.
      if (std::fabs(d - 0.5) < 0.005)
        out.word("C");
      else
        out.signedFixed(100.0 * (2.0 * d - 1.0));
      break;
    // A whole number of semitones: never "-0".
    case kPadPtch: out.signedFixed(static_cast<double>(nearestWhole(48.0 * d - 24.0))); break;
    case kPadFine: out.signedFixed(200.0 * d - 100.0); break;
    case kPadGate: out.fixed(1000.0 * (2.0 * d + 0.01), 0); break;
    case kPadCut: cutoffDisplay(out, d); break;
    case kPadRes: out.fixed(98.0 * d, 0); break;
    case kPadFltM: out.word(kFilterModeNames[clampIndex(static_cast<int>(3.99 * d), 3)]); break;
    // Squaring gives short times more of the knob's travel: 0.02 gives 0.0004 + 0.0001 s, shown as
    // 0.5 ms.
    case kPadAtk: out.fixed(1000.0 * (d * d + 0.0001), 1); break;
    case kPadDec:
    case kPadRel: out.fixed(1000.0 * (3.0 * d * d + 0.005), 0); break;
    // Truncated, not rounded, as in applyPadValue: anything below 1/16 is OFF, 1/16 is group 1,
    // and only full scale reaches group 16.
    case kPadChok: {
      int group = static_cast<int>(16.0 * d);
      if (group > 0)
        out.whole("%d", group);
      else
        out.word("OFF");
      break;
    }
    // Each bus is a stereo pair of outputs counted from 1: pair 0 shows "1/2" and pair 15 shows
    // "31/32".
    case kPadBus: {
      int pair = nearestWhole(15.0 * d);
      out.whole("%d/%d", 2 * pair + 1, 2 * pair + 2);
      break;
    }
    case kPadMute: out.word(d > 0.5 ? "MUTE" : "ON"); break;
    case kPadSolo: out.word(d > 0.5 ? "SOLO" : "OFF"); break;
    default: break;
  }
}

}  // namespace

// An unknown index still writes an empty text, so the caller's buffer never keeps old content. For
// a pad the number counts from 1: index 37 is kind 1 of pad 1 and reads "P02Pan".
void parameterName(int index, char* text, std::size_t size) {
  if (!isParameterIndex(index)) return handOut("", text, size);
  if (!isPadParameter(index)) return handOut(kGlobalNames[index], text, size);
  char name[kScratch];
  std::snprintf(name, kScratch, "P%02d%s", padParameterPad(index) + 1, kPadKindNames[padParameterKind(index)]);
  handOut(name, text, size);
}

void parameterLabel(int index, char* text, std::size_t size) {
  if (!isParameterIndex(index)) return handOut("", text, size);
  handOut(isPadParameter(index) ? kPadKindLabels[padParameterKind(index)] : kGlobalLabels[index], text, size);
}

// NaN needs its own test because clamp would let it through, and converting it to an int in the
// displays is undefined. It shows as the text for 0.
void parameterDisplayOf(int index, float value, char* text, std::size_t size) {
  if (!isParameterIndex(index)) return handOut("", text, size);
  Display out;
  // Stored values are already in 0..1; anything else an editor passes is shown as its limit.
  const double d = std::isnan(value) ? 0.0 : std::clamp(static_cast<double>(value), 0.0, 1.0);
  if (isPadParameter(index))
    padDisplay(out, padParameterKind(index), d);
  else
    globalDisplay(out, index, d);
  handOut(out.scratch, text, size);
}

void parameterDisplay(const PluginInstance& instance, int index, char* text, std::size_t size) {
  // Tested here as well because the array is read before parameterDisplayOf makes its own check.
  if (!isParameterIndex(index)) return handOut("", text, size);
  parameterDisplayOf(index, instance.params[index].load(), text, size);
}
