// "CHOP TO PADS": one pad's slices spread over all sixteen pads, with a one-bar pattern that plays
// them, and the single undo that puts everything back.
#pragma once

#include "engine/voice/pad_channel.h"
#include "host/parameters.h"
#include "sequencer/pattern.h"

struct PluginInstance;

// What a chop overwrote: every pad's sound and voice parameters, and bar 0 of every lane of the
// pattern it wrote. Only one chop can be undone.
struct ChopUndo {
  PadSample sounds[kPadCount];
  bool replaced[kPadCount] = {};  // the pad took its slice (a busy pad kept its sound)
  float padParameters[kPadParameterKinds][kPadCount] = {};
  int pattern = 0;
  Bar bars[kLaneCount];
};

// Chops pad `pad` (16 or more: pad 0) onto pads 1..16: slice J becomes pad J's sound with a short,
// percussive voice (written through the parameters), and bar 0 of the current pattern plays slice J
// on step J. False, nothing changed, for a pad with fewer than 16 frames.
bool chopToPads(PluginInstance& instance, int pad);
// Puts back what the last chop overwrote; false when there is nothing to undo.
bool undoChop(PluginInstance& instance);
