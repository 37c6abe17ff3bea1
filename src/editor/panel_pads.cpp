// The sixteen pads and the selected pad's channel strip.
#include <algorithm>
#include <cmath>
#include <string>

#include "editor/knob_painter.h"
#include "editor/palette.h"
#include "editor/panel_parts.h"
#include "editor/value_text.h"
#include "engine/engine.h"
#include "shared/limit.h"

namespace {

// Indexed by pad number, one semitone per pad from C1 up, so the order must stay that of the pads;
// paintPadShape looks names up without a range check.
constexpr const char* kNoteNames[kPadCount] = {"C1",  "C#1", "D1",  "D#1", "E1",  "F1",  "F#1", "G1",
                                               "G#1", "A1",  "A#1", "B1",  "C2",  "C#2", "D2",  "D#2"};

// Adds level times a separate lift to red, green and blue and keeps alpha. Only the top is
// clamped, so lift and level must not drive a channel below zero: a negative value would spill
// into the bits of its neighbours. At level 0.5 a red of 16 with a lift of 90 becomes 16 + 45 =
// 61.
Argb lifted(Argb colour, float level, int red, int green, int blue) {
  auto channel = [&](int shift, int lift) {
    int value = static_cast<int>((colour >> shift) & 0xFF) + static_cast<int>(static_cast<float>(lift) * level);
    return static_cast<Argb>(std::min(value, 255)) << shift;
  };
  return (colour & 0xFF000000u) | channel(16, red) | channel(8, green) | channel(0, blue);
}

// Moves each channel by the fraction level of its distance to 255 and keeps alpha. With level in
// 0..1 the result cannot pass 255, so no clamp is needed: 100 at level 0.5 gives 177.
Argb towardsWhite(Argb colour, float level) {
  auto channel = [&](int shift) {
    float value = static_cast<float>((colour >> shift) & 0xFF);
    return static_cast<Argb>(value + (255.0f - value) * level) << shift;
  };
  return (colour & 0xFF000000u) | channel(16) | channel(8) | channel(0);
}

void paintVelocityStrip(Painter& painter, float x, float y, float hit, float level, bool sensing) {
  fillRect(painter, {x + 3, y + 4, 3.5f, 50}, palette::wellDark);
  if (!sensing) {
    fillRect(painter, {x + 3, y + 4, 3.5f, 50}, argb(150, 92, 114, 142));
    return;
  }
  // The lower limit of 0.18 leaves a stub 9 units high even for a hit of zero. The bar grows
  // upwards from y + 54, so a hit of 0.6 is 30 high and starts at y + 24.
  float height = 50 * limit<float>(hit, 0.18f, 1.0f);
  // The colour goes by the unclamped hit and both thresholds are strict: exactly 0.5 is still
  // green and exactly 0.85 still cyan.
  Argb colour = hit > 0.85f ? palette::accentAmberLight : hit > 0.5f ? palette::accentCyanLight : palette::signalGreen;
  if (level > 0.01f) colour = towardsWhite(colour, level);
  fillRect(painter, {x + 3, y + 54 - height, 3.5f, height}, colour);
}

// A snapshot of everything changeable that a pad shows. The picture's key and its drawing are both
// made from it, so they cannot disagree when an atomic changes in between. The name is borrowed
// and must outlive the paint.
struct PadLook {
  int pad;
  bool selected;
  float level;  // the meter, in the timer's steps of 1/96
  float hit;
  bool sensing, muted, soloed;
  const char* name;
};

// Whatever can change here has to come from look and be part of the key in paintPad; a value read
// from elsewhere could differ from the picture filed under that key.
void paintPadShape(Painter& painter, const PadLook& look) {
  int i = look.pad;
  // Column is i % 4 and row i / 4, so pad index 6 sits in column 2 of row 1. paintPad repeats this
  // arithmetic for the picture's bounds, and the two must stay equal.
  float x = spaced(26, 157, i % 4), y = spaced(575, 64, i / 4);
  bool selected = look.selected;
  float level = look.level;
  Argb top = selected ? argb(255, 22, 34, 48) : argb(255, 16, 21, 30);
  Argb bottom = selected ? argb(255, 15, 23, 34) : argb(255, 11, 15, 22);
  // The level comes in steps of 1/96, about 0.0104, so the first step above zero already passes
  // this test.
  if (level > 0.01f) top = lifted(top, level, 90, 145, 185);
  fillRoundedGradient(painter, {x, y, 151, 58}, 5, top, bottom);
  strokeRounded(painter, {x, y, 151, 58}, 5, selected ? palette::accentCyanLight : palette::slateGlass,
                selected ? 1.6f : 1.0f);
  bool sensing = look.sensing;
  float hit = look.hit;
  paintVelocityStrip(painter, x, y, hit, level, sensing);
  drawText(painter, paddedText(i + 1, 2) + "  " + kNoteNames[i], font(painter, 8.0f, true), {x + 10, y + 4, 84, 12},
           painter.formats.left, selected ? palette::accentCyanLight : palette::textDim);
  drawText(painter, look.name, font(painter, 9.0f, true), {x + 10, y + 17, 133, 16}, painter.formats.left,
           selected ? palette::textBright : palette::textMid);
  // Adding 0.5 before the cast rounds to the nearest whole velocity: a hit of 0.5 is 63.5 + 0.5
  // and reads VEL 64. Without sensing the hit is not shown at all.
  if (sensing)
    drawText(painter, "VEL " + wholeText(static_cast<int>(127 * limit<float>(hit, 0.0f, 1.0f) + 0.5f)),
             font(painter, 8.0f, true), {x + 10, y + 37, 80, 16}, painter.formats.left,
             selected ? palette::accentCyan : palette::textDim);
  else
    drawText(painter, "FIXED 127", font(painter, 8.0f, true), {x + 10, y + 37, 80, 16}, painter.formats.left,
             palette::accentAmber);
  bool muted = look.muted;
  RectF mute{x + 101, y + 37, 21, 16};
  drawWell(painter, mute, 3, muted ? argb(220, 214, 62, 74) : palette::panelDark,
           muted ? argb(255, 255, 138, 148) : palette::borderGlass);
  drawText(painter, "M", font(painter, 8.0f, true), mute, painter.formats.centred, muted ? 0xFFFFFFFF : palette::textDim);
  drawButton(painter, {x + 125, y + 37, 21, 16}, "S",
             {.active = look.soloed, .amber = true, .fontPixels = 8.0f, .radius = 3.0f});
}

void paintPad(Painter& painter, const PanelView& view, int i) {
  float x = spaced(26, 157, i % 4), y = spaced(575, 64, i / 4);
  const EditorState& editor = view.editor;
  const PadChannel& pad = view.engine.pads[i];
  // Clamped, then truncated to 96 steps, so small movements of the meter keep the same key and can
  // reuse a picture: 0.507 * 96 = 48.67 becomes 48, a level of 0.5.
  float level = static_cast<float>(static_cast<int>(limit<float>(editor.padMeterDisplay[i], 0.0f, 1.0f) * 96)) / 96;
  PadLook look{i,
               i == view.pad,
               level,
               editor.padHitVelocity[i].load(),
               editor.midiVelocity.load(),
               pad.mute.load(),
               pad.solo.load(),
               view.padName(i)};
  PictureKey key("pad");
  // Each field that paintPadShape draws from must be added here. The name is wrapped because a
  // bare const char* would choose the bool overload, and every name would then give the same key.
  key << i << look.selected << look.level << look.hit << look.sensing << look.muted << look.soloed
      << std::string_view(look.name);
  // Three units on each side of the 151 by 58 body leave room for its stroke.
  paintPicture(painter, key, {x - 3, y - 3, 157, 64}, [&](Painter& inner) { paintPadShape(inner, look); });
}

// A name of 18 bytes passes whole; one of 19 is cut to 17 plus three dots.
std::string stripTitle(const PanelView& view) {
  std::string name = view.padName(view.pad);
  if (name.size() > 18) name = name.substr(0, 17) + "...";
  return "PAD " + paddedText(view.pad + 1, 2) + " // " + name;
}

// Bus n feeds the output pair 2n + 1 and 2n + 2, counted from one: bus 3 reads 7/8 AUX 3. The
// caller holds the bus to 0..15.
std::string outputText(int bus) {
  if (bus == 0) return "OUT: 1/2 MASTER";
  return "OUT: " + wholeText(2 * bus + 1) + "/" + wholeText(2 * bus + 2) + " AUX " + wholeText(bus);
}

// Converts a linear gain to decibels, 0.5 giving -6.0. The test for tiny gains comes first because
// the logarithm of zero is minus infinity.
std::string gainReductionText(float gain) {
  double db = gain <= 0.001f ? -36.0 : 20.0 * std::log10(gain);
  // Values that would round to zero become a plain 0.0 instead of -0.0. A NaN gain fails the
  // comparison above and is turned into 0.0 here.
  if (std::fabs(db) < 0.05 || !std::isfinite(db)) db = 0.0;
  return "SC DUCK GR  " + fixedText(db, 1) + " dB";
}

void paintSidechain(Painter& painter, const PanelView& view) {
  const SidechainState& sidechain = view.engine.sidechain;
  // Relaxed loads are enough, as each value is only displayed and orders no other data. The
  // comparison with view.pad uses the raw source; only the label below clamps it.
  int source = sidechain.scSource.load(std::memory_order_relaxed);
  bool keyed = source == view.pad;
  drawButton(painter, {1030, 764, 112, 22}, keyed ? "KEY: THIS PAD" : "SET SC KEY",
             {.active = keyed, .amber = true, .fontPixels = 8.6f});
  drawButton(painter, {1148, 764, 102, 22}, "SC SRC: PAD " + paddedText(limit<int>(source, 0, 15) + 1, 2),
             {.fontPixels = 8.4f});
  float gain = sidechain.scGain.load(std::memory_order_relaxed);
  // The bar shows the part of the gain taken away: a gain of 0.75 fills 53.5 of the 214 units, and
  // a gain of one or more fills none.
  float width = 214 * limit<float>(1 - gain, 0.0f, 1.0f);
  if (width > 1.5f) {
    // The gradient spans the full 214 units whatever the width, so red appears only as the bar
    // gets long.
    LinearGradientBrush bar({1033, 0}, {1247, 0}, palette::accentAmber, palette::signalRed);
    fillRounded(painter, {1033, 797, width, 16}, 2.5f, bar);
  }
  drawText(painter, gainReductionText(gain), font(painter, 8.0f, true), {1030, 794, 220, 22}, painter.formats.centred,
           palette::textMid);
}

}  // namespace

// Must be painted before the live parts: paintSidechain draws its bar into this last well. The
// panel titles are left empty because the strip's title depends on the selected pad and is added
// by paintChannelStrip.
void paintPadsGround(Painter& painter) {
  drawPanel(painter, {16, 566, 642, 268}, "", false, 7);
  drawPanel(painter, {666, 566, 598, 268}, "", false, 7);
  drawLine(painter, {678, 672}, {1252, 672}, argb(55, 58, 78, 108), 1.0f);
  drawLine(painter, {678, 750}, {1252, 750}, argb(55, 58, 78, 108), 1.0f);
  drawWell(painter, {1030, 794, 220, 22}, 4, palette::wellDark, palette::wellEdge);
}

void paintPads(Painter& painter, const PanelView& view) {
  for (int i = 0; i < kPadCount; ++i) paintPad(painter, view, i);
}

void paintChannelStrip(Painter& painter, const PanelView& view) {
  const EditorState& editor = view.editor;
  drawPanelTitle(painter, {666, 566, 598, 268}, stripTitle(view), false);
  bool sensing = editor.midiVelocity.load();
  drawButton(painter, {916, 573, 214, 21}, sensing ? "VEL SENSORS: ON (TOUCH)" : "VEL SENSORS: OFF (FIXED)",
             {.active = sensing, .hover = editor.hoverVelSensors, .fontPixels = 8.8f});
  drawButton(painter, {1138, 573, 24, 21}, "<", {.fontPixels = 9.5f});
  drawButton(painter, {1166, 573, 54, 21}, "SMPL", {.fontPixels = 9.0f});
  drawButton(painter, {1224, 573, 24, 21}, ">", {.fontPixels = 9.5f});
  KnobSpec knobs[kKnobListLength];
  // The list is shared with the ribbon: paintRibbon draws the first kRibbonKnobCount entries and
  // this loop the rest, up to the count returned.
  int count = buildKnobList(view.pad, knobs);
  for (int k = kRibbonKnobCount; k < count; ++k)
    drawKnob(painter, knobs[k], view.parameter(knobs[k].id),
             {.hovered = editor.knobHover == knobs[k].id, .dragged = editor.knobDrag == knobs[k].id,
              .typedTarget = editor.valueEntryTarget == knobs[k].id, .typedText = {}});
  const PadChannel& pad = view.engine.pads[view.pad];
  int bus = limit<int>(pad.bus.load(), 0, 15);
  drawButton(painter, {680, 764, 144, 22}, outputText(bus), {.active = bus != 0});
  // Held to 0..3 so that exactly one of the four mode buttons lights; OFF lights without amber.
  int mode = limit<int>(pad.filterMode.load(), 0, 3);
  constexpr const char* kModes[] = {"LP", "BP", "HP", "OFF"};
  for (int k = 0; k < 4; ++k)
    drawButton(painter, {spaced(680, 37, k), 794, 33, 22}, kModes[k], {.active = k == mode, .amber = k != 3});
  paintSidechain(painter, view);
}
