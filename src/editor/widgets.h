// The recurring widgets: titled panel, button, step block, slider, and the rounded shapes and text
// they are made of. Coordinates are logical canvas pixels; a rectangle is (x, y, width, height).
#pragma once

#include <string_view>

#include "editor/graphics.h"
#include "editor/paint_resources.h"

// The three string formats, made for each paint.
struct StringFormats {
  StringFormat centred{Align::centre, Align::centre, false};
  StringFormat left{Align::nearSide, Align::centre, true};
  StringFormat right{Align::farSide, Align::centre, false};
  StringFormat button{Align::centre, Align::centre, true};  // centred, cut with an ellipsis
};

// Everything a painter draws with.
struct Painter {
  Graphics& graphics;
  SharedPaint& shared;
  KnobBodyCache& knobBodies;
  const StringFormats& formats;
};

// The i-th of a row of controls `pitch` apart from `origin`.
constexpr float spaced(float origin, float pitch, int index) { return origin + pitch * static_cast<float>(index); }

const Font& font(Painter& painter, float pixels, bool bold);

// Paints through the picture cache: `paint` runs with a painter on the picture on a miss.
template <typename Paint>
void paintPicture(Painter& painter, const PictureKey& key, const RectF& bounds, const Paint& paint) {
  drawPicture(painter.graphics, painter.shared.pictures, key, bounds, [&painter, &paint](Graphics& target) {
    Painter inner{target, painter.shared, painter.knobBodies, painter.formats};
    paint(inner);
  });
}
void drawText(Painter& painter, std::string_view text, const Font& font, const RectF& box, const StringFormat& format,
              Argb colour);
void drawText(Painter& painter, std::string_view text, const Font& font, PointF origin, Argb colour);

// Four corner arcs of diameter min(2 radius, w, h); a plain rectangle at 0.5 or less.
void addRoundedRect(GraphicsPath& path, const RectF& rect, float radius);
void fillRounded(Painter& painter, const RectF& rect, float radius, const Brush& brush);
void fillRounded(Painter& painter, const RectF& rect, float radius, Argb fill);
// A vertical gradient from the top edge to the bottom edge.
void fillRoundedGradient(Painter& painter, const RectF& rect, float radius, Argb top, Argb bottom);
void strokeRounded(Painter& painter, const RectF& rect, float radius, Argb colour, float width);
// Fill and 1 px border, the recessed boxes and meter wells.
void drawWell(Painter& painter, const RectF& rect, float radius, Argb fill, Argb border);
void fillRect(Painter& painter, const RectF& rect, Argb colour);
void drawLine(Painter& painter, PointF from, PointF to, Argb colour, float width);
// The 1 px separators of the ribbon, the tab row and the delay strip.
void drawSeparator(Painter& painter, PointF from, PointF to);

void drawPanel(Painter& painter, const RectF& rect, std::string_view title, bool amber, float radius);
// A panel's title and its bar, apart from its body.
void drawPanelTitle(Painter& painter, const RectF& rect, std::string_view title, bool amber);

struct ButtonLook {
  bool active = false;
  bool amber = false;
  bool hover = false;
  float fontPixels = 9.0f;
  float radius = 4.0f;
};
void drawButton(Painter& painter, const RectF& rect, std::string_view text, const ButtonLook& look);

struct StepBlockLook {
  Argb top, bottom, edge, outline;
  int ratchets = 1;
  bool beatMark = false;
  bool playing = false;
};
void drawStepBlock(Painter& painter, const RectF& rect, const StepBlockLook& look);

// The delay strip's sliders: a box (x, 168, w, 22) filled to the value.
void drawSlider(Painter& painter, float x, float w, float value, std::string_view label, bool amber);
