// The knobs on the panel: which parameter each shows, where, and how its value reads.
#pragma once

#include <string>

enum ValueFormat : int {
  kFormatPercent = 0,
  kFormatDecibels = 1,
  kFormatMilliseconds = 2,
  kFormatSemitones = 3,
  kFormatHertz = 4,
  kFormatInteger = 5,
  kFormatPan = 6,
  kFormatRatio = 7,
  kFormatChokeGroup = 8,
  kFormatCents = 9,
};

struct KnobSpec {
  int id = 0;  // automatable parameter index
  float centreX = 0.0f, centreY = 0.0f;
  float radius = 0.0f;
  const char* label = "";
  int format = kFormatPercent;  // ValueFormat; anything else reads as an integer
  float min = 0.0f, max = 100.0f;  // display range of the formats that use one
  bool bipolar = false;  // the value arc starts at the top centre
  bool accent = false;   // amber instead of cyan
};

constexpr int kRibbonKnobCount = 3;
constexpr int kChannelKnobCount = 15;
constexpr int kKnobListLength = kRibbonKnobCount + kChannelKnobCount;

// Ribbon knobs first, then the channel strip's for the selected pad (clamped to 0..15); the
// order the mouse hit-tests them in. Returns the count.
int buildKnobList(int selectedPad, KnobSpec (&knobs)[kKnobListLength]);

// The value text of a knob for the normalised value v (held to 0..1, NaN as 0).
std::string formatKnobValue(const KnobSpec& knob, float value);
