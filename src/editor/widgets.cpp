/*
 * Draws the editor's widgets from rounded shapes, lines and text. A widget such as drawPanel or
 * drawButton builds a PictureKey from its size and look, then hands paintPicture a lambda that
 * runs the matching Shape function on an inner painter. Some Shape functions call fillRect,
 * fillRounded or drawText on that inner painter, so painter.shared.pictures is entered again while
 * an outer picture is being painted. strokeRounded, drawLine and the brush form of fillRounded
 * draw directly. Whatever changes a picture's pixels must also be in its key, or a picture with
 * the old look can be reused.
 */
#include "editor/widgets.h"

#include <algorithm>
#include <string>

#include "editor/palette.h"
#include "editor/value_text.h"
#include "shared/limit.h"

namespace {

void drawWellShape(Painter& painter, const RectF& rect, float radius, Argb fill, Argb border) {
  GraphicsPath path;
  addRoundedRect(path, rect, radius);
  SolidBrush brush(fill);
  painter.graphics.fillPath(brush, path);
  Pen pen(border, 1.0f);
  painter.graphics.drawPath(pen, path);
}

void drawPanelShape(Painter& painter, const RectF& rect, std::string_view title, bool amber, float radius) {
  LinearGradientBrush body({rect.x, rect.y}, {rect.x, rect.bottom()}, 0xFF0D111A, 0xFF090C13);
  GraphicsPath path;
  addRoundedRect(path, rect, radius);
  painter.graphics.fillPath(body, path);
  Pen border(palette::slateGlass, 1.0f);
  painter.graphics.drawPath(border, path);
  // A faint highlight one pixel below the top edge, shortened by the radius at both ends to stay
  // clear of the corner arcs.
  drawLine(painter, {rect.x + radius, rect.y + 1}, {rect.right() - radius, rect.y + 1}, 0x1EB4D6F6, 1.0f);
  drawPanelTitle(painter, rect, title, amber);
}

void drawButtonShape(Painter& painter, const RectF& rect, std::string_view text, const ButtonLook& look) {
  Argb fill, border, ink;
  float borderWidth = 1.0f;
  // Active wins over hover, and amber changes only an active button. An active fill is mostly
  // transparent (alpha 0x2A), so what lies behind the button shows through.
  if (look.active) {
    fill = look.amber ? 0x2AE2BC7A : 0x2A6EC4E8;
    border = look.amber ? 0xDCE2BC7A : 0xDC6EC4E8;
    ink = look.amber ? palette::accentAmberLight : palette::accentCyanLight;
    borderWidth = 1.25f;
  } else {
    fill = look.hover ? 0xFF151D2B : palette::panelDark;
    border = look.hover ? 0xAF567698 : palette::borderGlass;
    ink = look.hover ? palette::textBright : palette::textMid;
  }
  GraphicsPath path;
  addRoundedRect(path, rect, look.radius);
  SolidBrush brush(fill);
  painter.graphics.fillPath(brush, path);
  Pen pen(border, borderWidth);
  painter.graphics.drawPath(pen, path);
  // The text box is 2 px narrower on each side, so a 60 px button cuts its label at 56 px. Active
  // labels are bold.
  drawText(painter, text, font(painter, look.fontPixels, look.active), {rect.x + 2, rect.y, rect.w - 4, rect.h},
           painter.formats.button, ink);
}

void drawStepBlockShape(Painter& painter, const RectF& rect, const StepBlockLook& look) {
  const float x = rect.x, y = rect.y, w = rect.w, h = rect.h;
  // The corner shrinks with the block: 12 x 20 gives min(3, 7, 4) = 3, and larger blocks stop at
  // 4.
  float corner = std::min({0.25f * w, 0.35f * h, 4.0f});
  fillRounded(painter, {x + 1.5f, y + 2, w, h}, corner, 0x4B020409);
  LinearGradientBrush body({x, y - 0.5f}, {x, y + h + 0.5f}, look.top, look.bottom);
  GraphicsPath shape;
  addRoundedRect(shape, rect, corner);
  painter.graphics.fillPath(body, shape);
  // Light strip on the left, dark strip on the right. At the smallest width, 14, both are 3 px
  // wide and cover 1.5 to 4.5 and 9.5 to 12.5, so they don't meet; narrower blocks go without.
  if (w >= 14.0f && h >= 8.0f) {
    fillRect(painter, {x + 1.5f, y + 2.5f, std::max(0.2f * w, 3.0f), std::max(h - 4.0f, 1.0f)}, 0x16E6F6FF);
    float shade = std::max(0.18f * w, 3.0f);
    fillRect(painter, {x + w - 1.5f - shade, y + 2.5f, shade, std::max(h - 4.0f, 1.0f)}, 0x2A03060C);
  }
  if (look.playing)
    strokeRounded(painter, rect, corner, palette::accentAmberLight, 1.25f);
  else
    strokeRounded(painter, rect, corner, look.outline, 1.0f);
  Argb edge = look.playing ? palette::accentAmberLight : look.edge;
  float inset = std::min(0.12f * w, 3.5f);
  // The wide, faint line must come first: the narrow one in the full edge colour then lies on top
  // and keeps a soft glow around it.
  drawLine(painter, {x + inset, y + 1.4f}, {x + w - inset, y + 1.4f}, withAlpha(edge, 0x44), 3.4f);
  drawLine(painter, {x + inset, y + 1.1f}, {x + w - inset, y + 1.1f}, edge, 1.7f);
  // The mark is 12 px wide and centred, so the 20 px minimum leaves at least 4 px on either side.
  // A playing block doesn't show it.
  if (look.beatMark && !look.playing && w >= 20.0f && h >= 10.0f)
    fillRect(painter, {x + w / 2 - 6, y + 3.5f, 12, 1.8f}, 0xD7E2BC7A);
  // Cuts the block into equal parts with ratchets - 1 dividers: 4 ratchets on 40 px give lines at
  // 10, 20 and 30. With 1 or less the loop doesn't run, so there is no division by zero.
  for (int i = 1; i < look.ratchets; ++i) {
    float at = x + w * static_cast<float>(i) / static_cast<float>(look.ratchets);
    drawLine(painter, {at, y + 2.5f}, {at, y + h - 1.5f}, 0xA504070E, 1.15f);
    // The light line beside each cut is left out where it would run into the right border.
    if (at + 1 < x + w - 1.5f) drawLine(painter, {at + 1, y + 3}, {at + 1, y + h - 2}, 0x2AD2ECFC, 0.9f);
  }
}

}  // namespace

const Font& font(Painter& painter, float pixels, bool bold) { return fontOf(painter.shared.fonts, pixels, bold); }

void drawText(Painter& painter, std::string_view text, const Font& font, const RectF& box, const StringFormat& format,
              Argb colour) {
  drawCachedText(painter.graphics, painter.shared.pictures, text, font, box, format, colour);
}

void drawText(Painter& painter, std::string_view text, const Font& font, PointF origin, Argb colour) {
  drawCachedText(painter.graphics, painter.shared.pictures, text, font, origin, colour);
}

void addRoundedRect(GraphicsPath& path, const RectF& rect, float radius) {
  // Limiting the diameter to the shorter side keeps opposite arcs from overlapping: radius 4 on a
  // 6 px high bar gives diameter 6, so its ends become half circles. A zero or negative size takes
  // the rectangle branch.
  float diameter = std::min({2.0f * radius, rect.w, rect.h});
  if (diameter <= 0.5f) {
    path.addRectangle(rect);
    return;
  }
  float right = rect.right() - diameter;
  float bottom = rect.bottom() - diameter;
  // The arcs must stay in clockwise order from the top left, each starting where the side before
  // it ends; closeFigure then adds the left side.
  path.addArc({rect.x, rect.y, diameter, diameter}, 180.0f, 90.0f);
  path.addArc({right, rect.y, diameter, diameter}, 270.0f, 90.0f);
  path.addArc({right, bottom, diameter, diameter}, 0.0f, 90.0f);
  path.addArc({rect.x, bottom, diameter, diameter}, 90.0f, 90.0f);
  path.closeFigure();
}

void fillRounded(Painter& painter, const RectF& rect, float radius, const Brush& brush) {
  GraphicsPath path;
  addRoundedRect(path, rect, radius);
  painter.graphics.fillPath(brush, path);
}

void fillRounded(Painter& painter, const RectF& rect, float radius, Argb fill) {
  PictureKey key("rounded");
  key << rect.w << rect.h << radius << fill;
  paintPicture(painter, key, rect, [&](Painter& inner) {
    SolidBrush brush(fill);
    // Passing a brush picks the uncached overload; passing the colour here would call this
    // function again.
    fillRounded(inner, rect, radius, brush);
  });
}

void fillRoundedGradient(Painter& painter, const RectF& rect, float radius, Argb top, Argb bottom) {
  PictureKey key("gradient");
  key << rect.w << rect.h << radius << top << bottom;
  paintPicture(painter, key, rect, [&](Painter& inner) {
    LinearGradientBrush brush({rect.x, rect.y}, {rect.x, rect.bottom()}, top, bottom);
    fillRounded(inner, rect, radius, brush);
  });
}

void strokeRounded(Painter& painter, const RectF& rect, float radius, Argb colour, float width) {
  GraphicsPath path;
  addRoundedRect(path, rect, radius);
  Pen pen(colour, width);
  painter.graphics.drawPath(pen, path);
}

void drawWell(Painter& painter, const RectF& rect, float radius, Argb fill, Argb border) {
  // The name is part of the key for a reason: a well and a gradient both add a size, a radius and
  // two colours, so only "well" and "gradient" tell them apart.
  PictureKey key("well");
  key << rect.w << rect.h << radius << fill << border;
  paintPicture(painter, key, rect, [&](Painter& inner) { drawWellShape(inner, rect, radius, fill, border); });
}

void fillRect(Painter& painter, const RectF& rect, Argb colour) {
  PictureKey key("rect");
  key << rect.w << rect.h << colour;
  paintPicture(painter, key, rect, [&](Painter& inner) {
    SolidBrush brush(colour);
    inner.graphics.fillRectangle(brush, rect);
  });
}

void drawLine(Painter& painter, PointF from, PointF to, Argb colour, float width) {
  Pen pen(colour, width);
  painter.graphics.drawLine(pen, from, to);
}

void drawSeparator(Painter& painter, PointF from, PointF to) { drawLine(painter, from, to, 0x5F2A3A52, 1.0f); }

void drawPanel(Painter& painter, const RectF& rect, std::string_view title, bool amber, float radius) {
  PictureKey key("panel");
  key << rect.w << rect.h << title << amber << radius;
  paintPicture(painter, key, rect, [&](Painter& inner) { drawPanelShape(inner, rect, title, amber, radius); });
}

void drawPanelTitle(Painter& painter, const RectF& rect, std::string_view title, bool amber) {
  // An untitled panel gets neither the bar nor the text.
  if (title.empty()) return;
  fillRect(painter, {rect.x + 11, rect.y + 10.5f, 3, 11.5f}, amber ? palette::accentAmber : palette::accentCyan);
  drawText(painter, title, font(painter, 10.0f, true), PointF{rect.x + 19, rect.y + 9.5f}, 0xFFCEDAEA);
}

void drawButton(Painter& painter, const RectF& rect, std::string_view text, const ButtonLook& look) {
  PictureKey key("button");
  key << rect.w << rect.h << text << look.active << look.amber << look.hover << look.fontPixels << look.radius;
  paintPicture(painter, key, rect, [&](Painter& inner) { drawButtonShape(inner, rect, text, look); });
}

void drawStepBlock(Painter& painter, const RectF& rect, const StepBlockLook& look) {
  if (rect.h <= 1.0f || rect.w <= 2.0f) return;
  PictureKey key("step");
  key << rect.w << rect.h << look.top << look.bottom << look.edge << look.outline << look.ratchets << look.beatMark
      << look.playing;
  // The shadow is shifted by 1.5 and 2 px, so these bounds leave half a pixel to spare. If its
  // offset grows, they must grow too.
  RectF bounds{rect.x, rect.y, rect.w + 2, rect.h + 2.5f};  // the shadow lies below and right
  paintPicture(painter, key, bounds, [&](Painter& inner) { drawStepBlockShape(inner, rect, look); });
}

void drawSlider(Painter& painter, float x, float w, float value, std::string_view label, bool amber) {
  float v = limit<float>(value, 0.0f, 1.0f);
  drawWell(painter, {x, 168, w, 22}, 4.0f, palette::panelDark, palette::borderGlass);
  // The bar stays inside the 1 px border: w = 102 at value 0.5 fills 50 px. A bar of 1 px or less
  // is not drawn.
  float fill = (w - 2) * v;
  if (fill > 1.0f) fillRect(painter, {x + 1, 169, fill, 20}, amber ? 0x34E2BC7A : 0x346EC4E8);
  std::string text(label);
  text += ": ";
  // The cast cuts the fraction off, so 0.999 reads 99%.
  text += wholeText(static_cast<int>(100.0f * v));
  text += "%";
  drawText(painter, text, font(painter, 9.0f, true), {x, 168, w, 22}, painter.formats.centred,
           amber ? palette::accentAmberLight : palette::accentCyanLight);
}
