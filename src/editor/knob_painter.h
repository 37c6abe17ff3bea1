// A knob: its cached body, track, value arc, pointer, label and value text.
#pragma once

#include <string_view>

#include "editor/knob_table.h"
#include "editor/widgets.h"

struct KnobLook {
  bool hovered = false;
  bool dragged = false;
  bool typedTarget = false;      // the typed-value entry goes to this knob
  std::string_view typedText;    // what has been typed so far
};

void drawKnob(Painter& painter, const KnobSpec& knob, float value, const KnobLook& look);
// The side of a body bitmap for a knob radius: the radius is rounded and held to 10..72.
int knobBodyRadius(float radius);
