/*
 * Defines the knobs' places, ranges and ids, and turns knob positions into text. buildKnobList
 * writes the ribbon knobs first, then the strip table with ids worked out for the selected pad.
 * formatKnobValue takes one of these specs with a position from 0 to 1 and picks a formatter by
 * its format. Time texts depend on the id, from which the parameter kind is recovered, so the id
 * formula and its inverse must agree.
 */
#include "editor/knob_table.h"

#include <cmath>

#include "editor/value_text.h"
#include "shared/limit.h"

namespace {

constexpr int kFirstPadParameter = 20;
constexpr float kRibbonY = 86.0f, kRibbonRadius = 13.5f, kStripRadius = 15.0f;

// A kind of zero or more is per pad. A negative one is a fixed id with its sign turned, so -13
// means id 13 for every pad.
struct StripKnob {
  int kind;  // per-pad parameter kind
  const char* label;
  float x, y;
  int format;
  float min, max;
  bool bipolar, accent;
};

// Only percent and decibel texts in this table use min and max; the other formats compute from the
// position with their own constants, so a changed range needs a change there too.
constexpr StripKnob kStripKnobs[kChannelKnobCount] = {
    {0, "VOLUME", 719, 632, kFormatDecibels, -36, 6, false, false},
    {1, "PAN", 801, 632, kFormatPan, -100, 100, true, false},
    {2, "PITCH", 883, 632, kFormatSemitones, -24, 24, true, false},
    {3, "FINE TUNE", 965, 632, kFormatCents, -100, 100, true, false},
    {4, "GATE", 1047, 632, kFormatMilliseconds, 10, 2010, false, false},
    {12, "CHOKE", 1129, 632, kFormatChokeGroup, 0, 16, false, false},
    {14, "DUCK", 1211, 632, kFormatPercent, 0, 100, false, true},
    {5, "CUTOFF", 728, 708, kFormatHertz, 20, 20000, false, true},
    {6, "RESONANCE", 816, 708, kFormatPercent, 0, 98, false, false},
    {8, "ATTACK", 920, 708, kFormatMilliseconds, 0.1f, 1000, false, false},
    {9, "DECAY", 1006, 708, kFormatMilliseconds, 5, 3000, false, false},
    {10, "SUSTAIN", 1092, 708, kFormatPercent, 0, 100, false, false},
    {11, "RELEASE", 1178, 708, kFormatMilliseconds, 5, 3000, false, false},
    {-13, "SC THRESH", 890, 790, kFormatDecibels, -40, 0, false, true},
    {-14, "SC RATIO", 974, 790, kFormatRatio, 1, 20, false, true},
};

// Must match the kinds of ATTACK, DECAY and RELEASE in the table.
constexpr int kAttackKind = 8, kDecayKind = 9, kReleaseKind = 11;

// Undoes the id formula in buildKnobList: 151 is 20 + 16 x 8 + 3, so it gives kind 8. Ids below 20
// belong to no pad and give -1.
int padKindOf(int id) { return id >= kFirstPadParameter ? (id - kFirstPadParameter) / 16 : -1; }

// Seconds of a time knob: the attack, decay and release curves, the gate's line otherwise.
double knobSeconds(int id, double v) {
  // Squaring gives finer steps at short times. At 0.5 attack is 0.2501 s, decay and release 0.755
  // s, and the gate 1.01 s.
  int kind = padKindOf(id);
  if (kind == kAttackKind) return v * v + 0.0001;
  if (kind == kDecayKind || kind == kReleaseKind) return 3.0 * v * v + 0.005;
  return 2.0 * v + 0.01;
}

// Values that would round to zero are set to it, so "-0%" can't appear.
std::string percentText(double e) { return fixedText(std::fabs(e) < 0.5 ? 0.0 : e, 0) + "%"; }

std::string decibelText(double e) {
  if (std::fabs(e) < 0.05) return "0.0 dB";
  return signedFixedText(e, 1) + " dB";
}

std::string millisecondText(int id, double v) {
  double ms = 1000.0 * knobSeconds(id, v);
  return fixedText(ms, ms < 10.0 ? 1 : 0) + " ms";
}

std::string hertzText(double v) {
  // Equal turns multiply the frequency equally: 20 Hz at 0, about 632 Hz at 0.5 and 20 kHz at 1.
  double f = 20.0 * std::pow(1000.0, v);
  return f >= 1000.0 ? fixedText(f / 1000.0, 1) + " kHz" : fixedText(f, 0) + " Hz";
}

std::string panText(double v) {
  // Runs from -100 to 100: 0.25 gives "L50", and anything less than 1 from the middle reads "C".
  double c = 200.0 * v - 100.0;
  if (std::fabs(c) < 1.0) return "C";
  return c < 0 ? "L" + fixedText(-c, 0) : "R" + fixedText(c, 0);
}

std::string steppedText(int n, const char* unit) { return n == 0 ? std::string("0") + unit : signedWholeText(n) + unit; }

}  // namespace

// Fills the caller's array and returns the number of entries written. A pad outside 0..15 is moved
// to the nearest end.
int buildKnobList(int selectedPad, KnobSpec (&knobs)[kKnobListLength]) {
  int pad = limit<int>(selectedPad, 0, 15);
  knobs[0] = {1, 1020, kRibbonY, kRibbonRadius, "MAGIC", kFormatPercent, 0, 100, false, false};
  knobs[1] = {2, 1092, kRibbonY, kRibbonRadius, "SWING", kFormatPercent, 0, 100, false, false};
  knobs[2] = {0, 1164, kRibbonY, kRibbonRadius, "MASTER", kFormatPercent, 0, 100, false, true};
  int count = kRibbonKnobCount;
  for (const StripKnob& strip : kStripKnobs) {
    // Each kind takes 16 consecutive ids, one per pad: CUTOFF, kind 5, on pad 3 is 20 + 80 + 3 =
    // 103.
    int id = strip.kind < 0 ? -strip.kind : kFirstPadParameter + 16 * strip.kind + pad;
    knobs[count++] = {id,         strip.x,   strip.y,   kStripRadius,  strip.label,
                      strip.format, strip.min, strip.max, strip.bipolar, strip.accent};
  }
  return count;
}

std::string formatKnobValue(const KnobSpec& knob, float value) {
  double v = limit<float>(value, 0.0f, 1.0f);
  double e = knob.min + (knob.max - knob.min) * v;
  switch (knob.format) {
    case kFormatPercent: return percentText(e);
    case kFormatDecibels: return decibelText(e);
    case kFormatMilliseconds: return millisecondText(knob.id, v);
    case kFormatSemitones: return steppedText(static_cast<int>(std::round(48.0 * v - 24.0)), " st");
    case kFormatHertz: return hertzText(v);
    case kFormatPan: return panText(v);
    case kFormatRatio: return fixedText(19.0 * v + 1.0, 1) + ":1";
    case kFormatChokeGroup: {
      // Truncates where the stepped formats round, so group 1 starts at 0.0625 and group 16
      // appears only at 1.
      int group = static_cast<int>(16.0 * v);
      return group > 0 ? "GRP " + wholeText(group) : "OFF";
    }
    case kFormatCents: return steppedText(static_cast<int>(std::round(200.0 * v - 100.0)), " ct");
    default: return wholeText(static_cast<int>(std::round(e)));
  }
}
