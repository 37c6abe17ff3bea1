/*
 * Draws one knob in layers and keeps the costly part, the shaded body, for reuse. drawKnob limits
 * the value to 0..1, builds a key from what affects the look, and gives paintPicture a callback
 * that runs drawKnobShape. That puts down the body, track, value arc, pointer and texts in that
 * order. knobBody renders a body large, shrinks it and stores it in the painter by radius, so
 * knobs of equal size share one bitmap.
 */
#include "editor/knob_painter.h"

#include <cmath>
#include <numbers>
#include <string>

#include "editor/palette.h"
#include "shared/limit.h"

namespace {

// The body is drawn at this scale and shrunk for smooth edges. Fixed widths in renderBodyLarge are
// in large pixels: a 5.4 pen ends up 1.35 wide.
constexpr int kBodyOversample = 4;
constexpr int kBodyMargin = 12;  // room for the shadow around the disc

struct ArcColours {
  Argb main, light;
};

void drawDisc(Graphics& graphics, PointF centre, float radius, const Brush& fill) {
  graphics.fillEllipse(fill, {centre.x - radius, centre.y - radius, 2 * radius, 2 * radius});
}

void drawRing(Graphics& graphics, PointF centre, float radius, const Pen& pen) {
  graphics.drawEllipse(pen, {centre.x - radius, centre.y - radius, 2 * radius, 2 * radius});
}

// The body at four times its size: shadow, base disc with rim, cap, centre.
void renderBodyLarge(Graphics& graphics, int radius) {
  // For radius 20, big is 80, side 208 and the centre 104.
  float big = static_cast<float>(kBodyOversample * radius);
  float side = static_cast<float>(kBodyOversample * (2 * radius + kBodyMargin));
  PointF centre{side / 2, side / 2};
  SolidBrush shadow(0x1A000000);
  // Five faint discs overlap, so the shadow is darkest where they all meet. The largest comes
  // first: n = 5 adds 11.5 to the diameter and shifts 5.75 left and 17.55 down. The left shift is
  // half the added diameter, which keeps each disc centred sideways.
  for (float n = 5; n >= 1; --n) {
    float diameter = 2 * big + 2.3f * n;
    float dx = -1.15f * n, dy = 1.35f * n * 4 * 0.65f;
    graphics.fillEllipse(shadow, {centre.x - big + dx, centre.y - big + dy, diameter, diameter});
  }
  SolidBrush base(0xFF070A10);
  drawDisc(graphics, centre, big, base);
  drawRing(graphics, centre, big, Pen(0xD2243042, 5.4f));
  float cap = 0.8f * big;
  LinearGradientBrush capFill({centre.x - cap, centre.y - cap}, {centre.x + cap, centre.y + cap}, 0xFF242C3A,
                              0xFF0B0E15);
  drawDisc(graphics, centre, cap, capFill);
  LinearGradientBrush rimGradient({centre.x, centre.y + cap}, {centre.x, centre.y - cap}, 0xB48EB2D6, 0x41243040);
  // A rim in a gradient: the ring between two circles, filled (paths fill even-odd).
  GraphicsPath ring;
  // The radii are 2.6 either side of the cap's edge, so the rim is 5.2 wide here and 1.3 after
  // shrinking.
  ring.addEllipse({centre.x - cap - 2.6f, centre.y - cap - 2.6f, 2 * cap + 5.2f, 2 * cap + 5.2f});
  ring.addEllipse({centre.x - cap + 2.6f, centre.y - cap + 2.6f, 2 * cap - 5.2f, 2 * cap - 5.2f});
  graphics.fillPath(rimGradient, ring);
  float middle = 0.61f * big;
  LinearGradientBrush middleFill({centre.x, centre.y - middle}, {centre.x, centre.y + middle}, 0xFF161C26, 0xFF0A0D13);
  drawDisc(graphics, centre, middle, middleFill);
  drawRing(graphics, centre, middle, Pen(0x73485C74, 3.6f));
}

// Returns a reference into the cache. The bitmap is held by pointer, so adding other radii doesn't
// move it.
const Bitmap& knobBody(Painter& painter, int radius) {
  auto found = painter.knobBodies.bodies.find(radius);
  if (found != painter.knobBodies.bodies.end()) return *found->second;
  int side = 2 * radius + kBodyMargin;
  Bitmap large(kBodyOversample * side, kBodyOversample * side);
  {
    // The inner scope ends this drawing context before the bitmap is used as a source below.
    Graphics graphics(large);
    graphics.setHighQuality();
    graphics.clear(0);
    renderBodyLarge(graphics, radius);
  }
  auto body = std::make_unique<Bitmap>(side, side);
  {
    Graphics graphics(*body);
    graphics.setHighQuality();
    graphics.clear(0);
    graphics.drawImage(large, {0, 0, static_cast<float>(side), static_cast<float>(side)});
  }
  return *painter.knobBodies.bodies.emplace(radius, std::move(body)).first->second;
}

void drawValueArc(Painter& painter, const KnobSpec& knob, float v, const KnobLook& look, ArcColours colours) {
  // Angles run clockwise from three o'clock: 135 is lower left, 270 the top. A plain knob at 0.5
  // sweeps 135 degrees and ends at the top; a bipolar one at 0.25 sweeps -67.5, anticlockwise from
  // the top.
  float start = knob.bipolar ? 270.0f : 135.0f;
  float sweep = knob.bipolar ? 270.0f * (v - 0.5f) : 270.0f * v;
  // Skips arcs of a degree or less, whose round caps would leave a dot at zero or at a bipolar
  // knob's centre.
  if (std::fabs(sweep) <= 1.0f) return;
  bool wide = knob.radius >= 28.0f;
  float r = knob.radius - 1.5f;
  RectF box{knob.centreX - r, knob.centreY - r, 2 * r, 2 * r};
  // A wide translucent stroke goes under the line as a glow, stronger while dragging.
  painter.graphics.drawArc(Pen(withAlpha(colours.main, look.dragged ? 0x4C : 0x26), wide ? 6.0f : 4.8f), box, start,
                           sweep);
  Argb line = look.hovered || look.dragged ? colours.light : colours.main;
  painter.graphics.drawArc(Pen(line, wide ? 3.2f : 2.55f), box, start, sweep);
}

void drawTypedBubble(Painter& painter, const KnobSpec& knob, std::string_view typed) {
  float y = knob.centreY - knob.radius - 30;
  // Near the top edge the bubble moves below the knob: with centre 40 and radius 13.5, y would be
  // -3.5, so it becomes 75.5.
  if (y < 4) y = knob.centreY + knob.radius + 22;
  RectF box{knob.centreX - 44, y, 88, 21};
  fillRounded(painter, box, 4.5f, 0xF2080D16);
  strokeRounded(painter, box, 4.5f, palette::accentAmberLight, 1.35f);
  std::string text = "KEY: ";
  text += typed;
  text += "_";
  drawText(painter, text, font(painter, 10.0f, true), box, painter.formats.centred, palette::accentAmberLight);
}

void drawKnobShape(Painter& painter, const KnobSpec& knob, float v, const KnobLook& look) {
  float cx = knob.centreX, cy = knob.centreY, r = knob.radius;
  bool wide = r >= 28.0f;
  ArcColours colours = knob.accent ? ArcColours{palette::accentAmber, palette::accentAmberLight}
                                   : ArcColours{palette::accentCyan, palette::accentCyanLight};
  int bodyRadius = knobBodyRadius(r);
  // Twice this equals the bitmap's side, so the body is drawn unscaled. Radius 13.5 rounds to 14,
  // giving half 20 and side 40. The margin must stay even, or the integer division breaks the
  // match.
  float half = static_cast<float>(bodyRadius + kBodyMargin / 2);
  painter.graphics.drawImage(knobBody(painter, bodyRadius), {cx - half, cy - half, 2 * half, 2 * half});

  float track = r - 1.5f;
  painter.graphics.drawArc(Pen(0xFF1E2838, wide ? 3.2f : 2.5f), {cx - track, cy - track, 2 * track, 2 * track}, 135.0f,
                           270.0f);
  drawValueArc(painter, knob, v, look, colours);
  if (look.typedTarget)
    painter.graphics.drawEllipse(Pen(0xA588D6F6, 1.3f), {cx - r - 3.5f, cy - r - 3.5f, 2 * r + 7, 2 * r + 7});

  // Follows the arc's scale, so pointer and arc end at the same angle. y grows downward, so at 0.5
  // the angle of 270 degrees points up.
  float angle = (135.0f + 270.0f * v) * std::numbers::pi_v<float> / 180.0f;
  PointF inner{cx + 0.22f * r * std::cos(angle), cy + 0.22f * r * std::sin(angle)};
  PointF outer{cx + 0.65f * r * std::cos(angle), cy + 0.65f * r * std::sin(angle)};
  painter.graphics.drawLine(Pen(0xFFEAF2FC, wide ? 2.4f : 2.0f), inner, outer);
  SolidBrush dot(colours.light);
  painter.graphics.fillEllipse(dot, {outer.x - 1.4f, outer.y - 1.4f, 2.8f, 2.8f});

  RectF labelBox{cx - 60, cy - r - 11.5f - 8, 120, 16};
  drawText(painter, knob.label, font(painter, wide ? 10.0f : 9.0f, true), labelBox, painter.formats.centred,
           look.hovered ? colours.light : 0xFF8898B0);
  RectF valueBox{cx - 60, cy + r + 12.5f - 8, 120, 16};
  drawText(painter, formatKnobValue(knob, v), font(painter, wide ? 10.5f : 9.5f, false), valueBox,
           painter.formats.centred, look.hovered || look.dragged ? colours.light : 0xFFE0EAF6);
  // Drawn last, so the bubble lies over the rest of the knob.
  if (look.typedTarget && !look.typedText.empty()) drawTypedBubble(painter, knob, look.typedText);
}

}  // namespace

// The limits also bound the cache to 63 body sizes.
int knobBodyRadius(float radius) { return limit<int>(static_cast<int>(std::lround(radius)), 10, 72); }


void drawKnob(Painter& painter, const KnobSpec& knob, float value, const KnobLook& look) {
  float v = limit<float>(value, 0.0f, 1.0f);
  // A new input to drawKnobShape must be added here too, or different looks would share a key. The
  // centre is left out, and the limited v is used, so values past either end share the end's key.
  PictureKey key("knob");
  key << knob.radius << knob.label << knob.format << knob.min << knob.max << knob.bipolar << knob.accent << knob.id << v
      << look.hovered << look.dragged << look.typedTarget << look.typedText;
  // Label above, value text below, and room for the typed-value bubble on either side.
  float reach = knob.radius + 52;
  RectF bounds{knob.centreX - 62, knob.centreY - reach, 124, 2 * reach};
  paintPicture(painter, key, bounds, [&](Painter& inner) { drawKnobShape(inner, knob, v, look); });
}
