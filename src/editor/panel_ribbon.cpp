// The ribbon under the header: groove and bar row, kit row, the ribbon knobs and master meters.
#include <string>

#include "editor/knob_painter.h"
#include "editor/palette.h"
#include "editor/panel_parts.h"
#include "editor/value_text.h"
#include "engine/engine.h"
#include "shared/limit.h"

namespace {

// Six pages of twelve make 72 places for patterns 0..63, so the last page starts at 60 and the
// loop in paintGrooveRow stops it after four buttons.
constexpr int kGroovesPerPage = 12;
constexpr int kLastGroovePage = 5;
constexpr float kRowHeight = 22.0f;

// Gives every button of both ribbon rows the same height, so callers pass only position and width.
void rowButton(Painter& painter, float x, float y, float w, std::string_view text, ButtonLook look) {
  drawButton(painter, {x, y, w, kRowHeight}, text, look);
}

void label(Painter& painter, std::string_view text, const RectF& box) {
  drawText(painter, text, font(painter, 8.0f, true), box, painter.formats.centred, palette::textDim);
}

void paintGrooveRow(Painter& painter, const PanelView& view) {
  const EditorState& editor = view.editor;
  const Pattern& pattern = view.current();
  // The page is browsed independently of the selected pattern; when that pattern lies on another
  // page, no number lights.
  int page = limit<int>(editor.groovePage, 0, kLastGroovePage);
  for (int i = 0; i < kGroovesPerPage; ++i) {
    int groove = kGroovesPerPage * page + i;
    if (groove >= kPatternCount) break;
    rowButton(painter, spaced(50, 22, i), 60, 20, paddedText(groove + 1, 2), {.active = groove == view.pattern, .fontPixels = 9});
  }
  // An arrow lights when there is a page in its direction.
  rowButton(painter, 318, 60, 24, "<", {.active = page > 0});
  rowButton(painter, 346, 60, 24, ">", {.active = page < kLastGroovePage});
  // Comes from the engine through an atomic, so it is held to the range of the bar buttons before
  // it is compared.
  int shownBar = limit<int>(view.engine.sequencer.shownBar.load(), 0, kBarCount - 1);
  for (int b = 0; b < kBarCount; ++b) {
    float x = spaced(428, 28, b);
    bool current = b == view.bar;
    bool enabled = pattern.barEnabled[b].load();
    // One button carries three facts. Amber marks the bar being edited, the upper line an enabled
    // bar and the lower line the bar in shownBar. The upper line is needed because the edited bar
    // is lit whether enabled or not.
    rowButton(painter, x, 60, 24, wholeText(b + 1), {.active = current || enabled, .amber = current});
    if (enabled) fillRect(painter, {x + 4, 61.5f, 16, 2}, current ? palette::accentAmberLight : palette::accentCyan);
    if (b == shownBar) fillRect(painter, {x + 4, 78.5f, 16, 2.2f}, palette::accentAmberLight);
  }
  rowButton(painter, 666, 60, 48, "DUP", {.fontPixels = 8.8f});
  int enabledBars = countEnabledBars(pattern);
  // The selected pad's lane must have chain set and the pattern more than one enabled bar,
  // otherwise there is nothing to chain and the button stays dark although it still shows the
  // count.
  bool chained = pattern.lanes[view.pad].chain.load() && enabledBars > 1;
  rowButton(painter, 720, 60, 78, "CHAIN " + wholeText(enabledBars) + "B", {.active = chained});
  rowButton(painter, 804, 60, 68, "GLOBAL", {});
  rowButton(painter, 878, 60, 76, "RANDOM", {.active = view.engine.sequencer.randomBars.load(), .amber = true});
}

const char* outputModeText(int mode) {
  switch (mode) {
    case 1: return "SPLIT 16 STEMS";
    case 2: return "M+ISO AUX";
    default: return "ALL MASTER";
  }
}

void paintKitRow(Painter& painter, const PanelView& view) {
  rowButton(painter, 50, 89, 84, "LOAD DIR", {.active = view.editor.link.librarySampleCount > 0});
  rowButton(painter, 140, 89, 84, "RAND KIT", {});
  // Clamped before use, so the text and the highlight agree even for a stored value out of range;
  // 0 is the plain, unlit mode.
  int mode = limit<int>(view.engine.mix.outputMode.load(), 0, 2);
  rowButton(painter, 230, 89, 112, outputModeText(mode), {.active = mode != 0, .amber = mode == 1});
  constexpr const char* kViews[] = {"[1] PAD FOCUS", "[16] ALL PADS", "[MIX] MIXER"};
  for (int j = 0; j < 3; ++j)
    rowButton(painter, spaced(400, 106, j), 89, 100, kViews[j], {.active = j == view.layout, .amber = true});
  const Pattern& pattern = view.current();
  // Pattern, bar and pad are counted from zero inside and from one on screen.
  std::string status = "GROOVE " + paddedText(view.pattern + 1, 2) + "  \u2022  BAR " + wholeText(view.bar + 1) + "/" +
                       wholeText(countEnabledBars(pattern)) + "  \u2022  PAD " + paddedText(view.pad + 1, 2);
  drawText(painter, status, font(painter, 8.0f, true), {724, 89, 230, 22}, painter.formats.right, palette::textDim);
}

// Fills the wells drawn by paintRibbonGround, leaving one unit free on every side: 45 units inside
// a height of 47, and 6 inside a width of 8. A peak of 0.5 gives a bar 22.5 high with its top at
// 83.5.
void paintMasterMeters(Painter& painter, const PanelView& view) {
  float levels[2] = {limit<float>(view.engine.mix.peakLeft.load(), 0.0f, 1.0f),
                     limit<float>(view.engine.mix.peakRight.load(), 0.0f, 1.0f)};
  // Runs from the foot of the wells to their top, not over the bar itself, so a given height has
  // the same colour at any level.
  LinearGradientBrush bar({0, 107}, {0, 60}, palette::accentCyan, palette::accentAmberLight);
  for (int side = 0; side < 2; ++side) {
    float height = 45 * levels[side];
    if (height > 0.5f) painter.graphics.fillRectangle(bar, {side ? 1237.0f : 1223.0f, 106 - height, 6, height});
  }
}

}  // namespace

// Holds the parts that need no PanelView. Its coordinates are matched by hand to the buttons of
// paintGrooveRow at 60 and paintKitRow at 89; moving a row means changing both places.
void paintRibbonGround(Painter& painter) {
  drawPanel(painter, {16, 52, 950, 68}, "", false, 7);
  label(painter, "GROOVE", {18, 60, 30, 22});
  drawSeparator(painter, {392, 62}, {392, 80});
  label(painter, "BAR", {399, 60, 26, 22});
  drawSeparator(painter, {658, 62}, {658, 80});
  label(painter, "KIT", {22, 89, 24, 22});
  drawSeparator(painter, {352, 91}, {352, 109});
  label(painter, "VIEW", {360, 89, 36, 22});
  drawPanel(painter, {974, 52, 290, 68}, "", true, 7);
  drawSeparator(painter, {1210, 61}, {1210, 111});
  drawWell(painter, {1222, 60, 8, 47}, 2, palette::wellDark, palette::wellEdge);
  drawWell(painter, {1236, 60, 8, 47}, 2, palette::wellDark, palette::wellEdge);
  drawText(painter, "L", font(painter, 8.0f, true), {1220, 108, 12, 10}, painter.formats.centred, palette::textDim);
  drawText(painter, "R", font(painter, 8.0f, true), {1234, 108, 12, 10}, painter.formats.centred, palette::textDim);
}

void paintRibbon(Painter& painter, const PanelView& view) {
  paintGrooveRow(painter, view);
  paintKitRow(painter, view);
  KnobSpec knobs[kKnobListLength];
  // The returned count is not needed here, as the ribbon takes only the leading kRibbonKnobCount
  // entries; paintChannelStrip draws those that follow.
  buildKnobList(view.pad, knobs);
  for (int k = 0; k < kRibbonKnobCount; ++k)
    drawKnob(painter, knobs[k], view.parameter(knobs[k].id),
             {.hovered = view.editor.knobHover == knobs[k].id, .dragged = view.editor.knobDrag == knobs[k].id,
              .typedTarget = view.editor.valueEntryTarget == knobs[k].id, .typedText = {}});
  paintMasterMeters(painter, view);
}
