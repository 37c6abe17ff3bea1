// The sequencer panel's tab row: graph tabs, roll divisions, triplet, dotted and repeat hold.
#include "editor/palette.h"
#include "editor/panel_parts.h"
#include "engine/engine.h"
#include "shared/limit.h"

// Paints the fixed background under the tabs. It must come before paintSequencerTabs, whose
// buttons lie on this panel at the same height as the ROLL label.
void paintSequencerGround(Painter& painter) {
  drawPanel(painter, {16, 126, 1248, 238}, "", false, 8);
  drawSeparator(painter, {638, 135}, {638, 153});
  drawText(painter, "ROLL", font(painter, 8.0f, true), {646, 133, 36, 22}, painter.formats.centred, palette::textDim);
  drawWell(painter, {24, 161, 1232, 197}, 6, palette::wellDark, palette::wellEdge);
}

void paintSequencerTabs(Painter& painter, const PanelView& view) {
  // The position in this table is the graphTab number, so reordering names changes which tab
  // lights.
  constexpr const char* kTabs[] = {"VEL/RATCHET", "CUTOFF", "RESONANCE", "PITCH",
                                   "PAN",         "GATE",   "LATE/SWING", "DELAY"};
  for (int t = 0; t < 8; ++t)
    drawButton(painter, {spaced(24, 76, t), 133, 72, 22}, kTabs[t],
               {.active = t == view.graphTab, .amber = t == 1, .fontPixels = 8.5f, .radius = 4});
  const StepDivision& division = view.engine.sequencer.division;
  // Clamped so that one division button is lit for any stored value. The names below are indexed
  // by the same number and need kDivisionCount entries.
  int repeatDivision = limit<int>(division.repeatDivision.load(), 0, kDivisionCount - 1);
  constexpr const char* kDivisions[] = {"1/2", "1/4", "1/8", "1/16", "1/32", "1/64", "1/128", "1/256"};
  for (int d = 0; d < kDivisionCount; ++d)
    drawButton(painter, {spaced(684, 42, d), 133, 38, 22}, kDivisions[d], {.active = d == repeatDivision, .amber = true});
  // Triplet and dotted are separate flags, read independently, so both buttons can be lit
  // together.
  drawButton(painter, {1026, 133, 38, 22}, "TRIP", {.active = division.repeatTriplet.load()});
  drawButton(painter, {1068, 133, 36, 22}, "DOT", {.active = division.repeatDotted.load()});
  // Only shown, with no other data depending on it, so a relaxed load is enough.
  bool holding = view.engine.noteRepeat.repeatActive.load(std::memory_order_relaxed);
  drawButton(painter, {1110, 133, 146, 22}, "\u25CF REPEAT HOLD", {.active = holding, .amber = true});
}
