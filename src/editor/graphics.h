// Thin owning wrappers over a 2D graphics interface: GDI+ in the Windows plug-in, an image
// library in native tests and tools. Painters see only these. Each wrapper owns one handle, frees
// it in its destructor and keeps the last failing status; a failed call never stops a paint.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

using Argb = std::uint32_t;  // 0xAARRGGBB, straight alpha

constexpr Argb argb(int a, int r, int g, int b) {
  return (static_cast<Argb>(a) << 24) | (static_cast<Argb>(r) << 16) | (static_cast<Argb>(g) << 8) |
         static_cast<Argb>(b);
}
constexpr Argb withAlpha(Argb colour, int alpha) { return (colour & 0x00FFFFFFu) | (static_cast<Argb>(alpha) << 24); }

struct PointF {
  float x, y;
};

struct RectF {
  float x, y, w, h;
  float right() const { return x + w; }
  float bottom() const { return y + h; }
};

bool rectsIntersect(const RectF& a, const RectF& b);

// Text up to this much wider than its box is drawn whole, spilling over the box's sides, and only
// wider text is cut with an ellipsis: a font wider than the one the panel was drawn for (DejaVu Sans
// where "Segoe UI" is missing) would otherwise cut most labels.
constexpr float kTextSpill = 1.15f;

// Live wrapper objects of every kind; a closed editor must bring it back to what it was.
int liveGraphicsObjects();

class GraphicsObject {
 public:
  GraphicsObject(const GraphicsObject&) = delete;
  GraphicsObject& operator=(const GraphicsObject&) = delete;
  void* handle() const { return handle_; }
  int status() const { return status_; }
  bool valid() const { return handle_ != nullptr; }

 protected:
  GraphicsObject() = default;
  ~GraphicsObject() = default;
  void adopt(void* handle, int status);  // counts a live handle
  void release();                         // uncounts it; the subclass has freed it
  void record(int status) const {
    if (status != 0) status_ = status;
  }

 private:
  void* handle_ = nullptr;
  mutable int status_ = 0;
};

// A family from the fallback chain, in pixel units.
class Font : public GraphicsObject {
 public:
  Font(float pixels, bool bold);
  ~Font();
  float pixels() const { return pixels_; }
  bool bold() const { return bold_; }

 private:
  float pixels_;
  bool bold_;
};

enum class Align : int { nearSide = 0, centre = 1, farSide = 2 };
class StringFormat;

// The box text of a width is laid out in: the box itself, or one widened to the text about the
// box's own anchor (left, centre or right) when the text may spill.
RectF spillBox(const RectF& box, float textWidth, const StringFormat& format);

// One line, never wrapped nor clipped to its box.
class StringFormat : public GraphicsObject {
 public:
  StringFormat(Align horizontal, Align vertical, bool ellipsis);
  ~StringFormat();
  Align horizontal() const { return horizontal_; }
  Align vertical() const { return vertical_; }
  bool ellipsis() const { return ellipsis_; }

 private:
  Align horizontal_, vertical_;
  bool ellipsis_;
};

class Brush : public GraphicsObject {
 public:
  ~Brush();
  // Set for a solid brush: its colour; text of solid brushes can be cached.
  bool solid() const { return solid_; }
  Argb colour() const { return colour_; }

 protected:
  Brush() = default;
  bool solid_ = false;
  Argb colour_ = 0;
};

class SolidBrush : public Brush {
 public:
  explicit SolidBrush(Argb colour);
};

// Beyond its two points the gradient keeps its end colours.
class LinearGradientBrush : public Brush {
 public:
  LinearGradientBrush(PointF from, PointF to, Argb fromColour, Argb toColour);
};

// Centre colour at the ellipse's centre, surround colour on its edge.
class PathGradientBrush : public Brush {
 public:
  PathGradientBrush(const RectF& ellipse, Argb centreColour, Argb surroundColour);
};

// Round start cap, end cap and line join.
class Pen : public GraphicsObject {
 public:
  Pen(Argb colour, float width);
  ~Pen();
  Argb colour() const { return colour_; }
  float width() const { return width_; }

 private:
  Argb colour_;
  float width_;
};

class GraphicsPath : public GraphicsObject {
 public:
  GraphicsPath();
  ~GraphicsPath();
  // Degrees, clockwise from the x axis (y grows downwards).
  void addArc(const RectF& box, float startDegrees, float sweepDegrees);
  void addLine(PointF from, PointF to);
  void addRectangle(const RectF& rect);
  void addEllipse(const RectF& box);
  void closeFigure();
};

// Premultiplied 32-bit pixels (0xAARRGGBB), the bitmap's own; or memory it wraps but does not own.
class Bitmap : public GraphicsObject {
 public:
  Bitmap(int width, int height);
  Bitmap(int width, int height, int stride, void* pixels);
  ~Bitmap();
  int width() const { return width_; }
  int height() const { return height_; }
  // Rows of `stride` bytes; null when the bitmap could not be made. Drawing through a Graphics
  // may be pending until the backend is told (see Graphics::drawBitmapAt).
  std::uint32_t* pixels() const { return memory_; }
  int stride() const { return stride_; }

 private:
  int width_, height_;
  int stride_ = 0;
  std::uint32_t* memory_ = nullptr;
  std::vector<std::uint32_t> storage_;  // own pixels, where the backend needs them
};

class Graphics;

// A union of rectangles, for clipping.
class Region : public GraphicsObject {
 public:
  explicit Region(std::span<const RectF> rects);
  ~Region();
  std::span<const RectF> rects() const { return rects_; }

 private:
  std::vector<RectF> rects_;
};

struct TextSize {
  float width, height;
};

class Graphics : public GraphicsObject {
 public:
  explicit Graphics(Bitmap& target);
  // A window system's device context; only the Windows backend has one.
  explicit Graphics(void* deviceContext);
  ~Graphics();

  // Anti-aliased shapes and grid-fitted anti-aliased text, or neither.
  void setAntialias(bool on);
  // High-quality smoothing, pixel offset and bicubic scaling, for rendering bitmaps once.
  void setHighQuality();
  void setClip(const Region& region);
  void resetClip();
  // False when nothing of the rectangle is inside the clip.
  bool visible(const RectF& rect) const;
  void translate(float dx, float dy);
  void resetTransform();
  PointF translation() const { return translation_; }
  void clear(Argb colour);

  void fillRectangle(const Brush& brush, const RectF& rect);
  void fillEllipse(const Brush& brush, const RectF& box);
  void fillPath(const Brush& brush, const GraphicsPath& path);
  void drawPath(const Pen& pen, const GraphicsPath& path);
  void drawEllipse(const Pen& pen, const RectF& box);
  void drawLine(const Pen& pen, PointF from, PointF to);
  void drawArc(const Pen& pen, const RectF& box, float startDegrees, float sweepDegrees);
  void drawLines(const Pen& pen, std::span<const PointF> points);
  void fillPolygon(const Brush& brush, std::span<const PointF> points);

  // UTF-8 text in a box, laid out by the format; unboxed text starts at its top-left point.
  void drawString(std::string_view text, const Font& font, const RectF& box, const StringFormat& format,
                  const Brush& brush);
  void drawString(std::string_view text, const Font& font, PointF origin, const Brush& brush);
  TextSize measureString(std::string_view text, const Font& font);

  void drawImage(const Bitmap& bitmap, const RectF& destination);
  // A premultiplied bitmap composited over the target at whole device pixels, inside the clip.
  void drawBitmapAt(const Bitmap& bitmap, int x, int y);

 private:
  PointF translation_{0.0f, 0.0f};
  const Region* clip_ = nullptr;
  Bitmap* target_ = nullptr;  // null for a device context
};

// Premultiplied "over" of `source` at (x, y) onto `target`, limited to the clip rectangles when
// any are given (device pixels). Wine's GDI+ draws images at tens of nanoseconds a pixel.
void compositeOver(Bitmap& target, const Bitmap& source, int x, int y, std::span<const RectF> clip);
