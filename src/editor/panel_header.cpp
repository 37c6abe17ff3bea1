// The chassis and the header band: mark, kit selector, transport, recover and feedback, window dots.
#include <string>

#include "editor/palette.h"
#include "editor/panel_parts.h"
#include "editor/value_text.h"
#include "editor/window_dots.h"
#include "engine/engine.h"
#include "kits/kit_table.h"

namespace {

constexpr float kTopRowY = 11.0f, kTopRowHeight = 24.0f, kTopRowRadius = 4.5f;

// Takes the look by value and overwrites its radius, so a radius set by the caller has no effect
// in this row.
void topButton(Painter& painter, float x, float w, std::string_view text, ButtonLook look) {
  look.radius = kTopRowRadius;
  drawButton(painter, {x, kTopRowY, w, kTopRowHeight}, text, look);
}

void paintMark(Painter& painter) {
  fillRect(painter, {16, 9, 3.5f, 27}, 0xFF70C6EA);
  fillRect(painter, {21.5f, 9, 2.5f, 27}, palette::accentOrange);
  const Font& word = font(painter, 17.5f, true);
  LinearGradientBrush first({28, 6}, {128, 29}, 0xFFF0F8FF, 0xFF88D0EE);
  painter.graphics.drawString("KORVEL", word, PointF{29, 5.5f}, first);
  // Places the second word by measuring the first, then pulls it back 4 pixels to close the gap; a
  // measured width of 80 would start it at 105. The colour split thus follows the font's real
  // width.
  float second = 29 + painter.graphics.measureString("KORVEL", word).width - 4;
  float secondWidth = painter.graphics.measureString("VESKO", word).width;
  // The ramp spans the measured word, so it reaches its end colour at the last letter.
  LinearGradientBrush rest({second, 6}, {second + secondWidth, 6}, 0xFFEEC484, 0xFFC48452);
  painter.graphics.drawString("VESKO", word, PointF{second, 5.5f}, rest);
  drawText(painter, "KV-16 // DRUM WORKSTATION", font(painter, 8.3f, false), PointF{29, 26.5f}, 0xFF72849C);
}

}  // namespace

// The opaque canvas fill must come first: it covers everything beneath, and the glow, header and
// lines build on it.
void paintChassis(Painter& painter) {
  Graphics& graphics = painter.graphics;
  LinearGradientBrush canvas({0, 0}, {0, 860}, 0xFF070A11, 0xFF04060B);
  graphics.fillRectangle(canvas, {0, 0, kCanvasWidth, kCanvasHeight});
  // The second colour is the first with zero alpha, so the glow fades out without a visible rim.
  // The ellipse is centred at x 640, the middle of the canvas.
  PathGradientBrush glow({192, -129, 896, 473}, 0x1248A8DA, 0x0048A8DA);
  graphics.fillEllipse(glow, {192, -129, 896, 473});
  LinearGradientBrush header({0, 0}, {0, 46}, 0xFF0D121C, 0xFF080B12);
  graphics.fillRectangle(header, {0, 0, kCanvasWidth, 46});
  drawLine(painter, {0, 46}, {kCanvasWidth, 46}, 0x962A3A52, 1.0f);
  Pen frame(0x732A384C, 1.0f);
  GraphicsPath outline;
  // The half-pixel offset centres the one pixel frame on the outermost pixels.
  outline.addRectangle({0.5f, 0.5f, 1279, 859});
  graphics.drawPath(frame, outline);
}

void paintHeader(Painter& painter, const PanelView& view) {
  paintPicture(painter, PictureKey("mark"), {14, 4, 200, 38}, paintMark);
  const EditorState& editor = view.editor;
  // A missing kit pointer counts as kit 0. The index is clamped before the table lookup, and the
  // label adds 1.
  int kit = clampKit(editor.link.currentKit ? editor.link.currentKit->load() : 0);
  std::string kitText = "KIT " + paddedText(kit + 1, 3) + "/320: " + kitRow(kit).name + "  \u25BE";
  topButton(painter, 230, 26, "<", {.fontPixels = 10});
  topButton(painter, 260, 308, kitText, {.fontPixels = 9.2f});
  topButton(painter, 572, 26, ">", {.fontPixels = 10});
  // Lit by the internal transport alone, whereas the playhead also runs when the host is playing.
  topButton(painter, 616, 62, "\u25B6 PLAY", {.active = view.engine.sequencer.internalPlaying.load(), .fontPixels = 9});
  topButton(painter, 682, 60, "\u25A0 STOP", {.fontPixels = 9});
  topButton(painter, 746, 56, "\u25CF REC", {.active = editor.recArmed, .amber = true, .fontPixels = 9});
  topButton(painter, 928, 80, "RECOVER",
            {.active = editor.sessionRecoverable, .amber = true, .hover = editor.hoverRecover, .fontPixels = 9});
  topButton(painter, 1014, 82, "FEEDBACK", {.hover = editor.hoverFeedback, .fontPixels = 9});
  paintWindowDots(painter, editor);
}

void paintWindowDots(Painter& painter, const EditorState& editor) {
  for (int dot = 0; dot < kWindowDotCount; ++dot) {
    Argb colour = kWindowDotColours[dot];
    float x = kWindowDotX[dot];
    // The halo is drawn before the bypass fade below, so hovering looks the same in both states.
    if (editor.dotHover == dot) {
      SolidBrush halo(withAlpha(colour, 0x3C));
      painter.graphics.fillEllipse(halo, {x - 8.5f, kWindowDotY - 8.5f, 17, 17});
    }
    // Only the bypass dot's fill fades while bypassed; its outline keeps full strength.
    if (dot == kDotBypass && editor.bypassed.load()) colour = withAlpha(colour, 0x64);
    RectF disc{x - kWindowDotRadius, kWindowDotY - kWindowDotRadius, 2 * kWindowDotRadius, 2 * kWindowDotRadius};
    SolidBrush fill(colour);
    painter.graphics.fillEllipse(fill, disc);
    painter.graphics.drawEllipse(Pen(0x6EFFFFFF, 0.7f), disc);
  }
}
