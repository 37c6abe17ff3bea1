// The frames of the sample bay and the EQ bay: panels, boxes, the EQ graph's ground and the buttons.
#include <cmath>
#include <string>

#include "editor/palette.h"
#include "editor/panel_parts.h"
#include "editor/value_text.h"

namespace {

constexpr float kGraphX = 752.0f, kGraphY = 398.0f, kGraphWidth = 504.0f, kGraphHeight = 104.0f;

// Maps a frequency to x on a logarithmic axis from 20 Hz to 20 kHz, three decades of 168 pixels
// each. 200 Hz is one decade up: 752 + 504 / 3 = 920. The input must be above zero for the
// logarithm.
float graphX(float hertz) {
  return kGraphX + kGraphWidth * (std::log10(hertz) - std::log10(20.0f)) / (std::log10(20000.0f) - std::log10(20.0f));
}

// Drawn into the background picture, so nothing here may depend on the selected pad or other live
// state.
void paintSampleBayGround(Painter& painter) {
  drawPanel(painter, {16, 370, 719, 189}, "", false, 8);
  drawWell(painter, {22, 376, 708, 67}, 5, palette::wellDark, palette::wellEdge);
  drawWell(painter, {22, 449, 708, 75}, 5, palette::wellDark, palette::wellEdge);
  // Both lines run through the middle of their wells: 376 + 67 / 2 = 409.5 and 449 + 75 / 2 =
  // 486.5.
  drawLine(painter, {24, 409.5f}, {728, 409.5f}, 0x1C7896B8, 1.0f);
  drawLine(painter, {24, 486.5f}, {728, 486.5f}, 0x1C7896B8, 1.0f);
  drawWell(painter, {478, 530, 224, 22}, 4, palette::wellDark, palette::wellEdge);
}

void paintSampleBay(Painter& painter) {
  struct SampleButton {
    float x, w;
    const char* text;
    bool active, amber;
  };
  constexpr SampleButton kButtons[] = {{22, 74, "ONE-SHOT", true, false},     {100, 76, "16-SLICES", false, false},
                                       {180, 94, "AUTO-TRANSIENT", false, false}, {278, 88, "CHOP TO PADS", true, true},
                                       {370, 74, "LOAD WAV", false, false}};
  for (const SampleButton& button : kButtons)
    drawButton(painter, {button.x, 530, button.w, 22}, button.text,
               {.active = button.active, .amber = button.amber, .fontPixels = 8.5f});
  drawButton(painter, {450, 530, 24, 22}, "<", {.fontPixels = 9.5f});
  drawButton(painter, {706, 530, 24, 22}, ">", {.fontPixels = 9.5f});
  // Lies over the well that the ground painter draws at the same rectangle; moving one means
  // moving the other.
  drawText(painter, "< PREV / NEXT SAMPLE >", font(painter, 8.0f, true), {478, 530, 224, 22}, painter.formats.centred,
           palette::textDim);
}

// Layers the graph from back to front: dark fill, tinted bands, grid lines, then the frame over
// their ends. The labels below the graph come last.
void paintGraphGround(Painter& painter) {
  fillRect(painter, {kGraphX, kGraphY, kGraphWidth, kGraphHeight}, palette::wellDark);
  struct Band {
    float low, high;
    Argb fill;
    const char *longLabel, *shortLabel;
  };
  constexpr Band kBands[] = {{20, 60, 0x12785694, "SUB", "SUB"},        {60, 200, 0x12488ECE, "BASS", "BASS"},
                             {200, 500, 0x1040A8B2, "LOW MID", "LO-M"}, {500, 2000, 0x10AC985C, "MID", "MID"},
                             {2000, 4500, 0x10CE8656, "HI MID", "HI-M"}, {4500, 9000, 0x109C6CC4, "PRESENCE", "PRES"},
                             {9000, 20000, 0x126EC4E8, "AIR", "AIR"}};
  for (int k = 0; k < 7; ++k) {
    const Band& band = kBands[k];
    // Each band runs from its low to its high edge on the same axis as the grid, so the tints and
    // the frequency lines stay aligned.
    float x = graphX(band.low), width = graphX(band.high) - x;
    fillRect(painter, {x, kGraphY, width, kGraphHeight}, band.fill);
    // The first band needs no divider, as its left edge is the graph frame.
    if (k > 0) drawLine(painter, {x, kGraphY}, {x, kGraphY + kGraphHeight}, 0x22607A98, 1.0f);
    // The label depends on the drawn width. PRESENCE spans 4500 to 9000 Hz, about 50.6 pixels,
    // which is under 56 and gives PRES; HI MID gets about 59 and keeps its long form. A band under
    // 26 pixels would have no label.
    if (width >= 26)
      drawText(painter, width >= 56 ? band.longLabel : band.shortLabel, font(painter, 8.0f, true),
               {x + 1, 401, width - 2, 12}, painter.formats.centred, 0x9698ACC6);
  }
  // Smoothing is off for the straight grid lines, so they are not blurred across neighbouring
  // pixels, and must come back on for the shapes and later sections.
  painter.graphics.setAntialias(false);
  constexpr float kGridHertz[] = {50, 100, 200, 500, 1000, 2000, 5000, 10000};
  // The lines start at 412 rather than at the graph top, which keeps them out of the band names.
  for (float hertz : kGridHertz) drawLine(painter, {graphX(hertz), 412}, {graphX(hertz), 502}, argb(24, 180, 210, 240), 1.0f);
  // Halfway down the graph: 398 + 104 / 2 = 450.
  drawLine(painter, {kGraphX, 450}, {kGraphX + kGraphWidth, 450}, argb(45, 198, 224, 246), 1.0f);
  painter.graphics.setAntialias(true);
  Pen frame(palette::wellEdge, 1.0f);
  GraphicsPath outline;
  outline.addRectangle({kGraphX, kGraphY, kGraphWidth, kGraphHeight});
  painter.graphics.drawPath(frame, outline);
  constexpr const char* kLabels[] = {"50", "100", "200", "500", "1k", "2k", "5k", "10k"};
  for (int k = 0; k < 8; ++k)
    drawText(painter, kLabels[k], font(painter, 8.0f, true), {graphX(kGridHertz[k]) - 12, 503, 24, 11},
             painter.formats.centred, palette::textDim);
}

void paintEqBayGround(Painter& painter) {
  drawPanel(painter, {744, 370, 520, 190}, "", false, 7);
  paintGraphGround(painter);
  drawWell(painter, {752, 538, 504, 17}, 3.5f, argb(42, 180, 56, 68), argb(155, 224, 98, 108));
  drawText(painter, "RESET SAMPLE BUFFER (RESTORE ORIGINAL)", font(painter, 8.0f, true), {752, 538, 504, 17},
           painter.formats.centred, argb(245, 248, 178, 184));
}

void paintEqBay(Painter& painter, const PanelView& view) {
  // The pad index counts from zero, so 1 is added for display. The text serves both the title and
  // the pad button.
  std::string padEq = "PAD " + paddedText(view.pad + 1, 2) + " EQ";
  drawPanelTitle(painter, {744, 370, 520, 190}, padEq + " // PER-VOICE", false);
  drawButton(painter, {1020, 375, 94, 19}, padEq, {.active = true, .fontPixels = 8.8f});
  drawButton(painter, {1118, 375, 94, 19}, "MASTER EQ", {.amber = true, .fontPixels = 8.8f});
  drawButton(painter, {1216, 375, 40, 19}, "RST", {.fontPixels = 8.8f});
  constexpr const char* kEdits[] = {"NORM", "REV", "SNAP", "CRUSH", "DEC", "FOLD", "RING", "M/S", "RSYN", "SUB"};
  // With a pitch of 50.6 and a width of 48, ten buttons take 9 * 50.6 + 48 = 503.4 pixels, just
  // inside the graph's 504.
  for (int k = 0; k < 10; ++k)
    drawButton(painter, {spaced(752, 50.6f, k), 515, 48, 20}, kEdits[k], {.fontPixels = 8.5f, .radius = 3.5f});
}

}  // namespace

void paintBaysGround(Painter& painter) {
  paintSampleBayGround(painter);
  paintEqBayGround(painter);
}

// Tests each bay again because the section as a whole runs when either one is touched. These
// rectangles must match the lower band's entry in kSections, or a bay could be skipped while its
// area is being repainted.
void paintBays(Painter& painter, const PanelView& view) {
  if (painter.graphics.visible({14, 368, 724, 194})) paintSampleBay(painter);
  if (painter.graphics.visible({742, 368, 524, 194})) paintEqBay(painter, view);
}

void paintFooterGround(Painter& painter) {
  fillRect(painter, {0, 838, kCanvasWidth, 22}, argb(255, 8, 10, 15));
  drawLine(painter, {0, 838}, {kCanvasWidth, 838}, argb(95, 42, 58, 82), 1.0f);
  const Font& small = font(painter, 8.0f, true);
  drawText(painter, "KORVEL VESKO v3.6.0 // KV-16", small, {16, 840, 220, 18}, painter.formats.left, palette::accentCyan);
  drawText(painter, "F1 = HOTKEYS", small, {1108, 840, 130, 18}, painter.formats.right, palette::accentCyan);
  SolidBrush dot(palette::signalGreen);
  painter.graphics.fillEllipse(dot, {1252, 845.5f, 7, 7});
}

// The sample count is read at paint time, so this text stays out of the static footer ground.
void paintFooter(Painter& painter, const PanelView& view) {
  const Font& small = font(painter, 8.0f, true);
  std::string statistics = "320 STUDIO KITS  |  " + wholeText(view.editor.link.librarySampleCount) +
                           " CC0 SAMPLES  |  CLICK KNOB + TYPE VALUE";
  drawText(painter, statistics, small, {224, 840, 440, 18}, painter.formats.left, palette::textDim);
  drawText(painter, "EDIT KEYS  (TAB = PAD KEYS)", small, {690, 840, 390, 18}, painter.formats.right, palette::textDim);
}
