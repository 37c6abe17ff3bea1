// The image backend of the graphics wrappers: cairo on image surfaces, fonts found through
// fontconfig. Native tests and tools draw the panel with it exactly as the plug-in does with GDI+.
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "editor/font_families.h"
#include "editor/graphics_startup.h"
#include "editor/graphics.h"

namespace {

// Cairo's many status codes are folded into this one value. It must not be 0, because record()
// ignores 0 as success.
constexpr int kFailed = 1;
// GDI+'s shapes put pixel centres on whole coordinates; cairo's pixels start there.
constexpr double kPixelOffset = 0.0;

double radians(float degrees) { return degrees * std::numbers::pi / 180.0; }

// Cairo wants each channel as a straight value from 0 to 1, so 0x80FF0000 becomes red 1.0 with
// alpha 128/255, about 0.5.
void setColour(cairo_t* cr, Argb colour) {
  cairo_set_source_rgba(cr, ((colour >> 16) & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0, (colour & 0xFF) / 255.0,
                        ((colour >> 24) & 0xFF) / 255.0);
}

// Wine's GDI+ blends a gradient's colours premultiplied and cairo straight; between ends of
// different alpha the two differ by up to a fifth, so the premultiplied blend is given as stops.
void addStops(cairo_pattern_t* pattern, Argb from, Argb to) {
  constexpr int kStops = 16;
  // With equal alpha at both ends the straight and premultiplied blends are the same, so the two
  // end stops are enough; otherwise 17 stops approximate the curve.
  int steps = (from >> 24) == (to >> 24) ? 1 : kStops;
  double fromAlpha = (from >> 24) / 255.0, toAlpha = (to >> 24) / 255.0;
  for (int i = 0; i <= steps; ++i) {
    double t = static_cast<double>(i) / steps;
    double alpha = fromAlpha + (toAlpha - fromAlpha) * t;
    double channel[3];
    for (int c = 0; c < 3; ++c) {
      int shift = 16 - 8 * c;
      // The channel is weighted by its end's alpha, blended, then divided by the blended alpha, as
      // cairo takes straight colours. From opaque red to 0x00000000, halfway gives 127.5 / 0.5 /
      // 255 = 1.0, so the red stays full while alpha falls to 0.5. A zero alpha would divide by
      // zero, hence the 0.0.
      double a = ((from >> shift) & 0xFF) * fromAlpha, b = ((to >> shift) & 0xFF) * toAlpha;
      channel[c] = alpha > 0 ? (a + (b - a) * t) / alpha / 255.0 : 0.0;
    }
    cairo_pattern_add_color_stop_rgba(pattern, t, channel[0], channel[1], channel[2], alpha);
  }
}

// Lists the fonts whose family matches instead of asking for the best match, since fontconfig's
// matching would put another font in place of a missing one and every candidate would seem
// installed.
bool familyInstalled(const char* family) {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
  FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
  bool found = fonts && fonts->nfont > 0;
  if (fonts) FcFontSetDestroy(fonts);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  return found;
}

// The first family of the chain this machine has; fontconfig's default sans-serif otherwise.
const std::string& chosenFamily() {
  // Worked out once, on the first font made, because listing fonts is slow. The string is a copy
  // of its own, so it outlives FcFini, and a font installed later is not noticed while the process
  // runs.
  static const std::string family = [] {
    for (const char* candidate : kFontFamilies)
      if (familyInstalled(candidate)) return std::string(candidate);
    return std::string("sans-serif");
  }();
  return family;
}

// Commands of a path, replayed onto a context at each fill or stroke.
struct PathCommand {
  enum Kind { arc, line, rectangle, ellipse, close } kind;
  // A line keeps its two ends here, the first in x and y and the second in w and h, so right() and
  // bottom() mean nothing for it.
  RectF box;
  // Start and sweep of an arc in degrees; 0 for the other kinds.
  float a, b;
};
using PathCommands = std::vector<PathCommand>;

// Rebuilds the path in the context's current coordinates, so one GraphicsPath can be drawn under
// different translations. Arcs and lines join on to the current point, which is how successive
// arcs make a rounded outline without explicit lines between them.
void replayPath(cairo_t* cr, const PathCommands& commands) {
  cairo_new_path(cr);
  for (const PathCommand& command : commands) {
    const RectF& box = command.box;
    switch (command.kind) {
      case PathCommand::arc:
      case PathCommand::ellipse: {
        cairo_save(cr);
        cairo_translate(cr, box.x + box.w / 2.0, box.y + box.h / 2.0);
        // Cairo draws only circles, so a unit circle is stretched to half the box's size: a 40 by
        // 20 box scales by 20 and 10. A flat box gets 1e-6 because a zero scale cannot be inverted
        // and would put the whole context in a lasting error state.
        cairo_scale(cr, box.w / 2.0 > 0 ? box.w / 2.0 : 1e-6, box.h / 2.0 > 0 ? box.h / 2.0 : 1e-6);
        if (command.kind == PathCommand::ellipse) {
          // Without a new sub-path, cairo would draw a line from the previous point to the start
          // of the ellipse.
          cairo_new_sub_path(cr);
          cairo_arc(cr, 0, 0, 1, 0, 2 * std::numbers::pi);
          cairo_close_path(cr);
        } else if (command.b >= 0) {
          cairo_arc(cr, 0, 0, 1, radians(command.a), radians(command.a + command.b));
        } else {
          // cairo_arc raises the end angle by full turns until it passes the start, so 90 degrees
          // with a sweep of -30 would run 330 degrees the other way. The negative form goes from
          // 90 back to 60.
          cairo_arc_negative(cr, 0, 0, 1, radians(command.a), radians(command.a + command.b));
        }
        // The points are already transformed, so dropping the stretch keeps the shape and lets a
        // later stroke have an even width all round.
        cairo_restore(cr);
        break;
      }
      case PathCommand::line:
        cairo_line_to(cr, box.x, box.y);
        cairo_line_to(cr, box.w, box.h);
        break;
      case PathCommand::rectangle: cairo_rectangle(cr, box.x, box.y, box.w, box.h); break;
      case PathCommand::close: cairo_close_path(cr); break;
    }
  }
}

// The cast holds because the constructor from a Bitmap adopts a cairo_t; nothing checks the type
// of a handle.
cairo_t* context(const Graphics& graphics) { return static_cast<cairo_t*>(graphics.handle()); }
cairo_surface_t* surfaceOf(const Bitmap& bitmap) { return static_cast<cairo_surface_t*>(bitmap.handle()); }

void applyPen(cairo_t* cr, const Pen& pen) {
  setColour(cr, pen.colour());
  cairo_set_line_width(cr, pen.width());
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
}

void fillWith(cairo_t* cr, const Brush& brush) {
  // Cairo fixes a pattern to the coordinates in force at this call, so a gradient moves with the
  // current translation. The fill then consumes the path, and a second fill or stroke needs it
  // built again.
  cairo_set_source(cr, static_cast<cairo_pattern_t*>(brush.handle()));
  cairo_fill(cr);
}

void selectFont(cairo_t* cr, const Font& font) {
  cairo_set_font_face(cr, static_cast<cairo_font_face_t*>(font.handle()));
  cairo_set_font_size(cr, font.pixels());
}

// Measures the advance rather than the inked extent, so trailing spaces count and aligned text is
// placed by its pen positions.
double advanceOf(cairo_t* cr, const std::string& text) {
  cairo_text_extents_t extents;
  cairo_text_extents(cr, text.c_str(), &extents);
  return extents.x_advance;
}

// Cuts whole UTF-8 characters off the end until the text and an ellipsis fit.
std::string trimmed(cairo_t* cr, std::string_view text, double width) {
  std::string whole(text);
  if (advanceOf(cr, whole) <= width) return whole;
  std::string cut = whole;
  while (!cut.empty()) {
    // Continuation bytes have the top bits 10 and a lead byte 11, so the cut never ends inside a
    // character, which cairo would reject as invalid UTF-8.
    do cut.pop_back();
    while (!cut.empty() && (static_cast<unsigned char>(cut.back()) & 0xC0) == 0x80);
    if (!cut.empty() && (static_cast<unsigned char>(cut.back()) & 0xC0) == 0xC0) cut.pop_back();
    if (advanceOf(cr, cut + "\u2026") <= width) break;
  }
  // When not even one character fits, the ellipsis is returned alone, even if it is wider than the
  // box.
  return cut + "\u2026";
}

}  // namespace

Font::Font(float pixels, bool bold) : pixels_(pixels), bold_(bold) {
  cairo_font_face_t* face = cairo_toy_font_face_create(
      chosenFamily().c_str(), CAIRO_FONT_SLANT_NORMAL, bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  // Cairo's create functions answer an inert error object instead of null, so failure shows only
  // in the object's status. The other constructors here check the same way.
  adopt(face, cairo_font_face_status(face) == CAIRO_STATUS_SUCCESS ? 0 : kFailed);
}
Font::~Font() {
  if (valid()) cairo_font_face_destroy(static_cast<cairo_font_face_t*>(handle()));
  release();
}

StringFormat::StringFormat(Align horizontal, Align vertical, bool ellipsis)
    : horizontal_(horizontal), vertical_(vertical), ellipsis_(ellipsis) {
  // Nothing in cairo stands behind a format; its own address serves as the handle so that it is
  // valid and counted like other wrappers. Pen and Region do the same, and their destructors have
  // nothing to free.
  adopt(this, 0);
}
StringFormat::~StringFormat() { release(); }

Brush::~Brush() {
  // Solid, linear and radial brushes all hold a cairo pattern, so this one destructor frees each
  // kind.
  if (valid()) cairo_pattern_destroy(static_cast<cairo_pattern_t*>(handle()));
  release();
}

SolidBrush::SolidBrush(Argb colour) {
  solid_ = true;
  colour_ = colour;
  cairo_pattern_t* pattern = cairo_pattern_create_rgba(((colour >> 16) & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0,
                                                       (colour & 0xFF) / 255.0, ((colour >> 24) & 0xFF) / 255.0);
  adopt(pattern, cairo_pattern_status(pattern) == CAIRO_STATUS_SUCCESS ? 0 : kFailed);
}

LinearGradientBrush::LinearGradientBrush(PointF from, PointF to, Argb fromColour, Argb toColour) {
  cairo_pattern_t* pattern = cairo_pattern_create_linear(from.x, from.y, to.x, to.y);
  addStops(pattern, fromColour, toColour);
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  adopt(pattern, cairo_pattern_status(pattern) == CAIRO_STATUS_SUCCESS ? 0 : kFailed);
}

PathGradientBrush::PathGradientBrush(const RectF& ellipse, Argb centreColour, Argb surroundColour) {
  // The inner circle has radius 0, which puts the first stop at the centre and the last on the
  // unit circle.
  cairo_pattern_t* pattern = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
  addStops(pattern, centreColour, surroundColour);
  // The unit circle stretched over the ellipse: user space to pattern space is the inverse.
  cairo_matrix_t matrix;
  cairo_matrix_init_translate(&matrix, ellipse.x + ellipse.w / 2.0, ellipse.y + ellipse.h / 2.0);
  cairo_matrix_scale(&matrix, ellipse.w / 2.0, ellipse.h / 2.0);
  // For an ellipse with x 10 and w 20 the matrix takes 1 to 30, its right edge; inverted, it takes
  // 30 back to 1, where the surround colour sits.
  cairo_matrix_invert(&matrix);
  cairo_pattern_set_matrix(pattern, &matrix);
  adopt(pattern, cairo_pattern_status(pattern) == CAIRO_STATUS_SUCCESS ? 0 : kFailed);
}

Pen::Pen(Argb colour, float width) : colour_(colour), width_(width) { adopt(this, 0); }
Pen::~Pen() { release(); }

// The handle is a heap list of commands, not a cairo path, because cairo builds paths only inside
// a context and none is at hand here.
GraphicsPath::GraphicsPath() { adopt(new PathCommands(), 0); }
GraphicsPath::~GraphicsPath() {
  delete static_cast<PathCommands*>(handle());
  release();
}
void GraphicsPath::addArc(const RectF& box, float startDegrees, float sweepDegrees) {
  static_cast<PathCommands*>(handle())->push_back({PathCommand::arc, box, startDegrees, sweepDegrees});
}
void GraphicsPath::addLine(PointF from, PointF to) {
  static_cast<PathCommands*>(handle())->push_back({PathCommand::line, {from.x, from.y, to.x, to.y}, 0, 0});
}
void GraphicsPath::addRectangle(const RectF& rect) {
  static_cast<PathCommands*>(handle())->push_back({PathCommand::rectangle, rect, 0, 0});
}
void GraphicsPath::addEllipse(const RectF& box) {
  static_cast<PathCommands*>(handle())->push_back({PathCommand::ellipse, box, 0, 0});
}
void GraphicsPath::closeFigure() { static_cast<PathCommands*>(handle())->push_back({PathCommand::close, {}, 0, 0}); }

Bitmap::Bitmap(int width, int height) : width_(width), height_(height) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  adopt(surface, cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS ? 0 : kFailed);
  // Leaves the pixel pointer null and the stride 0 on failure, which is how callers of pixels()
  // can tell.
  if (status() != 0) return;
  memory_ = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface));
  // Cairo picks the row length and may pad it, so rows must be stepped by this many bytes and not
  // by width. The memory belongs to the surface and goes with it.
  stride_ = cairo_image_surface_get_stride(surface);
}
Bitmap::Bitmap(int width, int height, int stride, void* pixels)
    : width_(width), height_(height), stride_(stride), memory_(static_cast<std::uint32_t*>(pixels)) {
  // The wrapped format ignores the top byte, so the target is treated as opaque. The caller's
  // memory must outlive this bitmap, and a stride cairo does not accept gives an error surface.
  cairo_surface_t* surface =
      cairo_image_surface_create_for_data(static_cast<unsigned char*>(pixels), CAIRO_FORMAT_RGB24, width, height, stride);
  adopt(surface, cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS ? 0 : kFailed);
}
Bitmap::~Bitmap() {
  if (valid()) cairo_surface_destroy(surfaceOf(*this));
  release();
}

Region::Region(std::span<const RectF> rects) : rects_(rects.begin(), rects.end()) { adopt(this, 0); }
Region::~Region() { release(); }

// Keeps a pointer to the bitmap for drawBitmapAt, so the bitmap must outlive this object and stay
// at its address.
Graphics::Graphics(Bitmap& target) : target_(&target) {
  cairo_t* cr = cairo_create(surfaceOf(target));
  adopt(cr, cairo_status(cr) == CAIRO_STATUS_SUCCESS ? 0 : kFailed);
  cairo_translate(cr, kPixelOffset, kPixelOffset);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
  // Under this rule a figure inside another cuts a hole: two nested ellipses in one path fill as a
  // ring.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);  // as GDI+ paths fill by default
}
// There is no device context in this backend, so the handle and target stay null and only the
// failing status is set.
Graphics::Graphics(void*) { record(kFailed); }
Graphics::~Graphics() {
  if (valid()) cairo_destroy(context(*this));
  release();
}

void Graphics::setAntialias(bool on) { cairo_set_antialias(context(*this), on ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE); }
void Graphics::setHighQuality() {
  cairo_identity_matrix(context(*this));
  cairo_set_antialias(context(*this), CAIRO_ANTIALIAS_BEST);
}

void Graphics::setClip(const Region& region) {
  cairo_t* cr = context(*this);
  // cairo_clip can only narrow the current clip, so the old one must go first for the new region
  // to replace it.
  cairo_reset_clip(cr);
  cairo_new_path(cr);
  cairo_save(cr);
  // The rectangles are in device pixels, whatever the translation, matching what compositeOver
  // expects. The restore brings the translation back and leaves the path in place.
  cairo_identity_matrix(cr);
  for (const RectF& rect : region.rects()) cairo_rectangle(cr, rect.x, rect.y, rect.w, rect.h);
  cairo_restore(cr);
  cairo_clip(cr);
  // Only the address is kept, so the region must live until resetClip or the next setClip.
  clip_ = &region;
}
void Graphics::resetClip() {
  cairo_reset_clip(context(*this));
  clip_ = nullptr;
}

void Graphics::translate(float dx, float dy) {
  cairo_translate(context(*this), dx, dy);
  // Kept in step with cairo's own matrix so that translation() can answer without asking cairo.
  translation_ = {translation_.x + dx, translation_.y + dy};
}
void Graphics::resetTransform() {
  cairo_identity_matrix(context(*this));
  cairo_translate(context(*this), kPixelOffset, kPixelOffset);
  translation_ = {0.0f, 0.0f};
}

void Graphics::clear(Argb colour) {
  cairo_t* cr = context(*this);
  cairo_save(cr);
  // Replaces the pixels, alpha included; the usual blending would leave them unchanged when
  // clearing to a transparent colour. The current clip still limits it.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  setColour(cr, colour);
  cairo_paint(cr);
  cairo_restore(cr);
}

void Graphics::fillRectangle(const Brush& brush, const RectF& rect) {
  cairo_t* cr = context(*this);
  cairo_new_path(cr);
  cairo_rectangle(cr, rect.x, rect.y, rect.w, rect.h);
  fillWith(cr, brush);
}

void Graphics::fillEllipse(const Brush& brush, const RectF& box) {
  GraphicsPath path;
  path.addEllipse(box);
  fillPath(brush, path);
}

void Graphics::fillPath(const Brush& brush, const GraphicsPath& path) {
  cairo_t* cr = context(*this);
  replayPath(cr, *static_cast<const PathCommands*>(path.handle()));
  fillWith(cr, brush);
}

void Graphics::drawPath(const Pen& pen, const GraphicsPath& path) {
  cairo_t* cr = context(*this);
  replayPath(cr, *static_cast<const PathCommands*>(path.handle()));
  // The line width is measured in the coordinates in force at the stroke, which replayPath has put
  // back by now.
  applyPen(cr, pen);
  cairo_stroke(cr);
}

void Graphics::drawEllipse(const Pen& pen, const RectF& box) {
  GraphicsPath path;
  path.addEllipse(box);
  drawPath(pen, path);
}

void Graphics::drawLine(const Pen& pen, PointF from, PointF to) {
  cairo_t* cr = context(*this);
  // Text drawing leaves a current point behind, so each shape starts from an empty path.
  cairo_new_path(cr);
  cairo_move_to(cr, from.x, from.y);
  cairo_line_to(cr, to.x, to.y);
  applyPen(cr, pen);
  cairo_stroke(cr);
}

void Graphics::drawArc(const Pen& pen, const RectF& box, float startDegrees, float sweepDegrees) {
  GraphicsPath path;
  path.addArc(box, startDegrees, sweepDegrees);
  drawPath(pen, path);
}

void Graphics::drawLines(const Pen& pen, std::span<const PointF> points) {
  cairo_t* cr = context(*this);
  cairo_new_path(cr);
  // With no current point the first cairo_line_to acts as a move, so no special case is needed for
  // the first point. An empty span draws nothing.
  for (const PointF& point : points) cairo_line_to(cr, point.x, point.y);
  applyPen(cr, pen);
  cairo_stroke(cr);
}

void Graphics::fillPolygon(const Brush& brush, std::span<const PointF> points) {
  cairo_t* cr = context(*this);
  cairo_new_path(cr);
  for (const PointF& point : points) cairo_line_to(cr, point.x, point.y);
  cairo_close_path(cr);
  fillWith(cr, brush);
}

void Graphics::drawString(std::string_view text, const Font& font, const RectF& box, const StringFormat& format,
                          const Brush& brush) {
  cairo_t* cr = context(*this);
  cairo_save(cr);
  selectFont(cr, font);
  std::string shown(text);
  // The limit for leaving text whole is wider than the one it is cut to. In a box 100 wide, text
  // of 110 is drawn whole and spills, while text of 120 passes 115 and is cut to fit 100.
  if (format.ellipsis() && advanceOf(cr, shown) > box.w * kTextSpill) shown = trimmed(cr, text, box.w);
  cairo_font_extents_t line;
  cairo_font_extents(cr, &line);
  double width = advanceOf(cr, shown);
  double x = format.horizontal() == Align::nearSide ? box.x
             : format.horizontal() == Align::centre ? box.x + (box.w - width) / 2.0
                                                    : box.right() - width;
  double y = format.vertical() == Align::nearSide ? box.y
             : format.vertical() == Align::centre ? box.y + (box.h - line.height) / 2.0
                                                  : box.bottom() - line.height;
  // Cairo places text by its baseline, so the ascent is added to the line's top. A box at y 10, 20
  // high, with a line of 14 and ascent 11, centres the top at 13 and the baseline at 24.
  cairo_move_to(cr, x, y + line.ascent);
  cairo_set_source(cr, static_cast<cairo_pattern_t*>(brush.handle()));
  cairo_show_text(cr, shown.c_str());
  cairo_restore(cr);
}

void Graphics::drawString(std::string_view text, const Font& font, PointF origin, const Brush& brush) {
  cairo_t* cr = context(*this);
  cairo_save(cr);
  selectFont(cr, font);
  cairo_font_extents_t line;
  cairo_font_extents(cr, &line);
  cairo_new_path(cr);
  cairo_move_to(cr, origin.x, origin.y + line.ascent);
  cairo_set_source(cr, static_cast<cairo_pattern_t*>(brush.handle()));
  // The view may not end in a null, which cairo needs, so it is copied.
  std::string shown(text);
  cairo_show_text(cr, shown.c_str());
  cairo_restore(cr);
}

TextSize Graphics::measureString(std::string_view text, const Font& font) {
  cairo_t* cr = context(*this);
  cairo_save(cr);
  selectFont(cr, font);
  cairo_font_extents_t line;
  cairo_font_extents(cr, &line);
  // The height is the font's line height and does not depend on the text, so an empty string still
  // has one.
  TextSize size{static_cast<float>(advanceOf(cr, std::string(text))), static_cast<float>(line.height)};
  cairo_restore(cr);
  return size;
}

void Graphics::drawImage(const Bitmap& bitmap, const RectF& destination) {
  cairo_t* cr = context(*this);
  // Also keeps the scale below from dividing by a zero size.
  if (!bitmap.valid() || bitmap.width() <= 0 || bitmap.height() <= 0) return;
  cairo_save(cr);
  cairo_translate(cr, destination.x, destination.y);
  cairo_scale(cr, destination.w / static_cast<double>(bitmap.width()), destination.h / static_cast<double>(bitmap.height()));
  cairo_set_source_surface(cr, surfaceOf(bitmap), 0, 0);
  // The filter belongs to the pattern made by the call above, so it has to be set after it and
  // before the paint.
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BEST);
  cairo_paint(cr);
  cairo_restore(cr);
}

void Graphics::drawBitmapAt(const Bitmap& bitmap, int x, int y) {
  if (!target_ || !bitmap.valid()) return;
  // The blend below works on raw memory, so cairo must first finish any drawing it still holds for
  // either surface.
  cairo_surface_flush(surfaceOf(bitmap));
  cairo_surface_flush(surfaceOf(*target_));
  // The position and the clip are both in device pixels, so the current translation does not
  // apply.
  compositeOver(*target_, bitmap, x, y, clip_ ? clip_->rects() : std::span<const RectF>{});
  // Tells cairo that its pixels changed behind its back, so it drops anything it had cached of
  // them.
  cairo_surface_mark_dirty(surfaceOf(*target_));
}

// cairo needs no start. When the last user stops, cairo's font caches and fontconfig's
// configuration go too, as GDI+ ends with its shutdown; both come back on the next use.
bool startGraphics() { return true; }
void stopGraphics() {
  // Needs every cairo object to be destroyed already. It comes before FcFini because cairo's font
  // caches hold fontconfig objects.
  cairo_debug_reset_static_data();
  FcFini();
}
