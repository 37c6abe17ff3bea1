// The step grid in its three views: one pad's steps with their values, all pads' lanes, the mixer.
#include <algorithm>
#include <string>

#include "editor/palette.h"
#include "editor/panel_parts.h"
#include "editor/value_text.h"
#include "engine/engine.h"
#include "shared/limit.h"

namespace {

// Sixteen columns of 77 pixels run from x 24 to 1256; step 4 starts at 24 + 4 * 77 = 332.
constexpr float kColumnX = 24.0f, kColumnWidth = 77.0f;
// Blocks stand on this y and grow upwards, so a block's top is the baseline minus its height.
constexpr float kBaseline = 334.0f;
constexpr float kAudible = 0.01f;  // a step at or below this velocity draws nothing

float columnX(int step) { return kColumnX + kColumnWidth * static_cast<float>(step); }

// The top and height describe the column background; scale is the height in pixels of a block
// whose value is 1.
struct Grid {
  float top;
  float height;
  float scale;
};

// Both grids end at y 339 (162 + 177 and 198 + 141), so the step numbers below stay put when the
// delay strip appears. A full block tops out at 334 - 162 = 172 here and at 334 - 132 = 202 in the
// delay grid.
constexpr Grid kFullGrid{162, 177, 162};
constexpr Grid kDelayGrid{198, 141, 132};  // below the delay strip

struct StepColours {
  Argb top, bottom, edge, outline;
};

constexpr StepColours kAmberSteps{argb(172, 226, 188, 122), argb(48, 110, 78, 36), palette::accentAmberLight,
                                  argb(160, 226, 188, 122)};
constexpr StepColours kCyanSteps{argb(168, 110, 196, 232), argb(46, 26, 68, 102), palette::accentCyanLight,
                                 argb(155, 110, 196, 232)};

// Shows the delay's settings as they are at paint time, above the shortened grid; the strip ends
// at y 195 and the columns start at 198.
void paintDelayStrip(Painter& painter, const PanelView& view) {
  const SendDelay& delay = view.engine.delay;
  drawWell(painter, {26, 163, 1228, 32}, 4, argb(255, 11, 15, 23), palette::wellEdge);
  constexpr const char* kTypes[] = {"KORVEL BBD", "15 IPS TAPE", "OIL-CAN", "12-BIT DIGI", "SHIMMER"};
  for (int k = 0; k < 5; ++k)
    drawButton(painter, {spaced(30, 68, k), 168, 64, 22}, kTypes[k], {.active = delay.delayType == k, .fontPixels = 8.2f});
  constexpr const char* kNotes[] = {"1/16", "1/8", "1/8D", "1/4", "1/2"};
  // Notes count from 1 while the types above count from 0: delayNote 3 lights the third button,
  // 1/8D.
  for (int k = 0; k < 5; ++k)
    drawButton(painter, {spaced(376, 44, k), 168, 40, 22}, kNotes[k],
               {.active = delay.delayNote == k + 1, .amber = true, .fontPixels = 8.5f});
  drawButton(painter, {602, 168, 78, 22}, "PING-PONG", {.active = delay.pingPong, .amber = true, .fontPixels = 8.4f});
  drawSlider(painter, 686, 80, delay.feedback, "FDBK", false);
  drawSlider(painter, 772, 80, delay.duckAmount, "DUCK", true);
  drawSlider(painter, 858, 76, delay.tone, "TONE", true);
  drawSlider(painter, 940, 76, delay.delayReturn, "MIX", false);
  drawWell(painter, {1024, 168, 224, 22}, 4, palette::wellDark, palette::wellEdge);
  drawLine(painter, {1136, 169}, {1136, 189}, palette::wellEdge, 1.0f);
  drawText(painter, "L", font(painter, 8.0f, true), {1028, 168, 14, 22}, painter.formats.left, palette::textDim);
  drawText(painter, "R", font(painter, 8.0f, true), {1230, 168, 14, 22}, painter.formats.right, palette::textDim);
  // The indicator swings around the well's centre at 1136. A value of 0.5 puts it at 1180, and the
  // clamp keeps it within 88 pixels either side, so the dot stays inside the well.
  float x = 1136 + 88 * limit<float>(delay.pingPongIndicator.load(), -1.0f, 1.0f);
  SolidBrush outer(argb(55, 110, 196, 232));
  painter.graphics.fillEllipse(outer, {x - 7.5f, 171.5f, 15, 15});
  SolidBrush inner(palette::accentCyanLight);
  painter.graphics.fillEllipse(inner, {x - 4.5f, 174.5f, 9, 9});
}

float stepValue(const StepCell& cell, int tab) {
  switch (tab) {
    case 1: return (cell.cutoff.load() + 1) / 2;
    case 2: return cell.resonance.load();
    case 3: return (cell.pitch.load() + 24) / 48;
    case 4: return (cell.pan.load() + 1) / 2;
    case 5: return cell.gate.load();
    case 6: return (cell.late.load() + 1) / 2;
    case 7: {
      // The shown send wins while it is above 0.001; otherwise the step's own send is drawn.
      float shown = cell.delaySendShown.load();
      return shown > 0.001f ? shown : cell.delaySend.load();
    }
    default: return cell.velocity.load();
  }
}

// Part of the static background, so it marks beats but knows nothing of the playhead or step
// contents. The grid passed in must be the one paintPadFocus picks for the same tab, or blocks and
// columns would not line up.
void paintColumns(Painter& painter, const Grid& grid) {
  for (int k = 1; k <= 3; ++k) {
    float y = kBaseline - static_cast<float>(k) * grid.scale / 4;
    drawLine(painter, {26, y}, {1254, y}, argb(16, 130, 162, 198), 1.0f);
  }
  for (int s = 0; s < kStepCount; ++s) {
    float x = columnX(s);
    bool beat = s % 4 == 0;
    fillRect(painter, {x + 1.5f, grid.top, 74, grid.height}, beat ? argb(255, 11, 15, 24) : argb(255, 7, 10, 16));
    if (s > 0) drawLine(painter, {x, grid.top}, {x, 339}, beat ? argb(75, 58, 76, 104) : argb(36, 36, 48, 68), 1.0f);
    if (beat) fillRect(painter, {x + 3, grid.top + 1, 71, 1.8f}, argb(175, 226, 188, 122));
  }
}

// Drawn before the step blocks, so its tint lies beneath them.
void paintPlayhead(Painter& painter, const Grid& grid, int step) {
  if (step < 0) return;
  float x = columnX(step);
  fillRect(painter, {x + 1.5f, grid.top, 74, grid.height}, argb(28, 226, 188, 122));
  drawLine(painter, {x + 1.5f, grid.top}, {x + 1.5f, grid.top + grid.height}, argb(200, 246, 218, 162), 1.5f);
}

// Marks repeats, triplets and reverse at the column's centre, 38.5 pixels in. A ratchet of 4 reads
// 4x, or 4xT in a wider badge when it is also a triplet; a ratchet of 1 shows nothing unless the
// triplet flag is set. Reverse has its own row 16 pixels lower, so it can appear with either.
void paintBadges(Painter& painter, const StepCell& cell, float x, float top) {
  int ratchet = limit<int>(cell.ratchet.load(), 1, 8);
  bool triplet = cell.triplet.load();
  ButtonLook badge{.active = true, .amber = true, .fontPixels = 8.2f, .radius = 3.5f};
  if (ratchet > 1) {
    float w = triplet ? 34.0f : 26.0f;
    drawButton(painter, {x + 38.5f - w / 2, top + 6, w, 14}, wholeText(ratchet) + (triplet ? "xT" : "x"), badge);
  } else if (triplet) {
    drawButton(painter, {x + 28.5f, top + 6, 20, 14}, "T", badge);
  }
  if (cell.reverse.load()) {
    drawWell(painter, {x + 27.5f, top + 22, 22, 13}, 3, argb(55, 224, 112, 104), argb(210, 224, 112, 104));
    drawText(painter, "\u25C0", font(painter, 8.0f, true), {x + 27.5f, top + 22, 22, 13}, painter.formats.centred,
             argb(255, 248, 174, 168));
  }
}

void paintStepNumber(Painter& painter, const StepCell& cell, int s, bool playing) {
  float x = columnX(s);
  bool beat = s % 4 == 0;
  bool muted = cell.muted.load();
  bool audible = cell.velocity.load() > kAudible;
  // The first match wins: a muted step keeps its red box even under the playhead, and the playhead
  // overrides the beat shade.
  Argb fill = muted ? argb(255, 34, 18, 22) : playing ? argb(55, 226, 188, 122) : beat ? argb(255, 16, 21, 32)
                                                                                         : argb(255, 11, 15, 23);
  drawWell(painter, {x + 1, 341, 75, 17}, 3, fill, argb(120, 28, 39, 56));
  // Same priority as the fill, with audible steps ranked between playing and the plain beat
  // colour. Audible refers to velocity, whichever tab is open.
  Argb ink = muted     ? argb(255, 224, 112, 104)
             : playing ? palette::accentAmberLight
             : audible ? (beat ? palette::accentAmber : palette::accentCyanLight)
             : beat    ? argb(255, 158, 142, 112)
                       : palette::textDim;
  drawText(painter, wholeText(s + 1), font(painter, 9.0f, true), {x + 1, 341, 75, 17}, painter.formats.centred, ink);
}

void paintPadFocus(Painter& painter, const PanelView& view) {
  int tab = view.graphTab;
  const Grid& grid = tab == 7 ? kDelayGrid : kFullGrid;
  // Uses the same tab test as the background's delayStrip flag; the two must change together.
  if (tab == 7) paintDelayStrip(painter, view);
  paintPlayhead(painter, grid, view.playingStep);
  bool amber = tab == 1 || tab == 2 || tab == 6;
  const StepColours& colours = amber ? kAmberSteps : kCyanSteps;
  const Bar& bar = view.current().lanes[view.pad].bars[view.bar];
  for (int s = 0; s < kStepCount; ++s) {
    const StepCell& cell = bar.steps[s];
    float x = columnX(s);
    bool playing = s == view.playingStep;
    bool audible = cell.velocity.load() > kAudible;
    float c = limit<float>(stepValue(cell, tab), 0.0f, 1.0f);
    // The block follows the tab's value, not the velocity. A centred pan gives c = 0.5 and a block
    // 81 pixels high in the full grid, even on a step with zero velocity; badges, by contrast,
    // need velocity.
    if (c > 0.01f && !cell.muted.load()) {
      float height = c * grid.scale;
      drawStepBlock(painter, {x + 9, kBaseline - height, 59, height},
                    {colours.top, colours.bottom, colours.edge, colours.outline, limit<int>(cell.ratchet.load(), 1, 8),
                     s % 4 == 0, playing});
      if (tab == 7)
        drawText(painter, wholeText(static_cast<int>(100 * c)) + "%", font(painter, 8.0f, true),
                 {x, kBaseline - height - 12, 77, 11}, painter.formats.centred, palette::accentCyanLight);
    }
    if (audible) paintBadges(painter, cell, x, grid.top);
    paintStepNumber(painter, cell, s, playing);
  }
}

// Draws one row per lane for the current bar, with velocity as the block's width instead of its
// height. The row backgrounds are painted here and not in the ground because they depend on the
// selected pad.
void paintAllPads(Painter& painter, const PanelView& view) {
  constexpr float kRowHeight = 12.125f;
  const Pattern& pattern = view.current();
  for (int k = 0; k < kLaneCount; ++k) {
    float y = 162 + kRowHeight * static_cast<float>(k);
    bool selected = k == view.pad;
    fillRect(painter, {25, y, 1230, kRowHeight},
             selected ? argb(255, 18, 26, 39) : k % 2 ? argb(255, 7, 10, 16) : argb(255, 10, 14, 22));
    const Bar& bar = pattern.lanes[k].bars[view.bar];
    for (int s = 0; s < kStepCount; ++s) {
      const StepCell& cell = bar.steps[s];
      float velocity = limit<float>(cell.velocity.load(), 0.0f, 1.0f);
      if (velocity <= kAudible || cell.muted.load()) continue;
      StepBlockLook look;
      if (selected && s % 4 == 0)
        look = {argb(180, 226, 188, 122), argb(70, 110, 78, 36), palette::accentAmberLight, palette::accentAmber};
      else if (selected)
        look = {argb(178, 110, 196, 232), argb(65, 28, 72, 108), palette::accentCyanLight, palette::accentCyan};
      else
        look = {argb(130, 82, 142, 188), argb(45, 22, 46, 76), palette::accentCyanLight, palette::accentCyan};
      look.playing = s == view.playingStep;
      // Velocity 0.5 gives 35.5 pixels; the 5 pixel minimum keeps quiet steps visible, since 0.05
      // would give only 3.55. The height of 9.125 leaves 1.5 pixels free above and below in the
      // 12.125 row.
      drawStepBlock(painter, {26 + kColumnWidth * static_cast<float>(s), y + 1.5f, std::max(5.0f, 71 * velocity), 9.125f},
                    look);
    }
  }
}

// Bus 0 reads M; the others name a channel pair, so bus 1 gives 3/4 and bus 15 gives 31/32.
std::string busText(int bus) { return bus == 0 ? "M" : wholeText(2 * bus + 1) + "/" + wholeText(2 * bus + 2); }

void paintMixer(Painter& painter, const PanelView& view) {
  for (int k = 0; k < kPadCount; ++k) {
    float x = columnX(k);
    bool selected = k == view.pad;
    fillRect(painter, {x + 1.5f, 162, 74, 195}, selected ? argb(255, 16, 23, 35) : argb(255, 9, 13, 20));
    drawWell(painter, {x + 35, 186, 7, 134}, 0, palette::inkDeep, palette::wellEdge);
    // Fader levels are consecutive parameters, with pad 0 at id 20.
    float v = limit<float>(view.parameter(20 + k), 0.0f, 1.0f);
    // The slot runs from y 186 to 320. A level of 0.5 fills 67 pixels and centres the cap on 320 -
    // 67 = 253.
    float h = 134 * v;
    if (h > 1)
      drawStepBlock(painter, {x + 35.5f, 320 - h, 6, h},
                    {argb(175, 110, 196, 232), argb(55, 28, 72, 108), palette::accentCyanLight, palette::accentCyan});
    // The gradient's ends move with the cap, so its shading looks the same at each level.
    LinearGradientBrush cap({0, 314 - h}, {0, 326 - h}, argb(255, 62, 76, 98), argb(255, 20, 27, 38));
    fillRounded(painter, {x + 24.5f, 314 - h, 28, 12}, 3, cap);
    strokeRounded(painter, {x + 24.5f, 314 - h, 28, 12}, 3, selected ? palette::accentCyanLight : argb(180, 116, 136, 164),
                  1.0f);
    drawLine(painter, {x + 29.5f, 320 - h}, {x + 47.5f, 320 - h}, selected ? palette::accentCyanLight : palette::textBright,
             1.4f);
    drawText(painter, "P" + wholeText(k + 1), font(painter, 8.0f, true), {x, 166, 77, 14}, painter.formats.centred,
             selected ? palette::accentCyanLight : palette::textMid);
    int bus = limit<int>(view.engine.pads[k].bus.load(), 0, 15);
    drawButton(painter, {x + 6, 334, 65, 18}, busText(bus), {.active = bus != 0, .fontPixels = 8.5f, .radius = 3.5f});
  }
}

}  // namespace

void paintGridGround(Painter& painter, int view, bool delayStrip) {
  // The other two layouts draw their own backgrounds, which change with the selected pad, so only
  // the focus view has columns to keep.
  if (view == 0) paintColumns(painter, delayStrip ? kDelayGrid : kFullGrid);
}

void paintStepGrid(Painter& painter, const PanelView& view) {
  switch (view.layout) {
    case 1: paintAllPads(painter, view); break;
    case 2: paintMixer(painter, view); break;
    default: paintPadFocus(painter, view); break;
  }
}
