// The Windows backend of the graphics wrappers: the flat GDI+ interface, started once per process
// and stopped when the last user lets go.
#include <iterator>
#include <mutex>
#include <string>

#include "editor/font_families.h"
#include "editor/gdiplus_flat.h"
#include "editor/graphics.h"
#include "editor/graphics_startup.h"

namespace {

constexpr int kUnavailable = 18;  // GDI+'s "not initialised"
constexpr int kFontFamilyNotFound = 14;

// Converts in two passes, the first only measuring. The length is passed explicitly, so the text
// needs no terminator and none is counted in the result. A failed conversion gives an empty
// string.
std::wstring wide(std::string_view text) {
  if (text.empty()) return {};
  int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring result(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
  if (length > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), length);
  return result;
}

GpGraphics* context(const Graphics& graphics) { return static_cast<GpGraphics*>(graphics.handle()); }
GpBrush* brushOf(const Brush& brush) { return static_cast<GpBrush*>(brush.handle()); }
GpPen* penOf(const Pen& pen) { return static_cast<GpPen*>(pen.handle()); }
GpImage* imageOf(const Bitmap& bitmap) { return static_cast<GpImage*>(bitmap.handle()); }

// The caller owns the family returned; null means GDI+ found none of that name.
GpFontFamily* familyNamed(const char* name) {
  GpFontFamily* family = nullptr;
  return GdipCreateFontFamilyFromName(wide(name).c_str(), nullptr, &family) == 0 ? family : nullptr;
}

// A family of our own from one GDI+ lends (the generic ones, a collection's list).
GpFontFamily* ownCopy(GpFontFamily* lent) {
  GpFontFamily* own = nullptr;
  return lent && GdipCloneFontFamily(lent, &own) == 0 ? own : nullptr;
}

GpFontFamily* genericSansSerif() {
  GpFontFamily* generic = nullptr;
  return GdipGetGenericFontFamilySansSerif(&generic) == 0 ? ownCopy(generic) : nullptr;
}

// Asks the collection for a single family. The conditions run in order, each needing the one
// before it to have succeeded, and any failure gives null.
GpFontFamily* firstInstalled() {
  GpFontCollection* installed = nullptr;
  INT count = 0, found = 0;
  GpFontFamily* first = nullptr;
  if (GdipNewInstalledFontCollection(&installed) != 0 || GdipGetFontCollectionFamilyCount(installed, &count) != 0 ||
      count <= 0 || GdipGetFontCollectionFamilyList(installed, 1, &first, &found) != 0 || found < 1)
    return nullptr;
  return ownCopy(first);
}

// The one family every font is made from, found once per start of GDI+: the first family of the
// chain, the generic sans-serif family right after it, or else the first installed one.
class FontFamily : public GraphicsObject {
 public:
  FontFamily() {
    GpFontFamily* family = familyNamed(kFontFamilies[0]);
    if (!family) family = genericSansSerif();
    // Starts at 1 because entry 0 was tried before the generic family. The loop stops at the first
    // name that is found.
    for (std::size_t i = 1; !family && i < std::size(kFontFamilies); ++i) family = familyNamed(kFontFamilies[i]);
    if (!family) family = firstInstalled();
    // When nothing was found, the null handle and error status are kept, and Font checks valid()
    // before using the family.
    adopt(family, family ? 0 : kFontFamilyNotFound);
  }
  ~FontFamily() {
    if (valid()) GdipDeleteFontFamily(static_cast<GpFontFamily*>(handle()));
    release();
  }
};

// Guards the three variables below while graphics start and stop. Font's constructor reads family
// without taking it, so fonts must be made between a successful start and its matching stop.
std::mutex startMutex;
int starts = 0;
ULONG_PTR token = 0;
FontFamily* family = nullptr;

}  // namespace

// Only the first start launches GDI+; later ones just raise the count. A failed launch returns
// false without counting, so it must not be paired with a stop.
bool startGraphics() {
  std::lock_guard lock(startMutex);
  if (starts == 0) {
    GdiplusStartupInput input;
    if (GdiplusStartup(&token, &input, nullptr) != 0) return false;
    // Looking up families calls GDI+, so this has to come after the startup succeeded.
    family = new FontFamily();
  }
  ++starts;
  return true;
}

void stopGraphics() {
  std::lock_guard lock(startMutex);
  // A stop without a start is ignored. After two starts, the first stop lowers the count to 1 and
  // leaves everything running.
  if (starts == 0 || --starts > 0) return;
  // The family is a GDI+ object, so it has to be deleted while GDI+ is still running, before the
  // shutdown below.
  delete family;
  family = nullptr;
  GdiplusShutdown(token);
  token = 0;
}

// The size is in pixels, whatever the device's resolution. Without a usable family no GDI+ call is
// made: the font adopts a null handle with the unavailable status.
Font::Font(float pixels, bool bold) : pixels_(pixels), bold_(bold) {
  GpFont* font = nullptr;
  GpStatus status = family && family->valid()
                        ? GdipCreateFont(static_cast<GpFontFamily*>(family->handle()), pixels,
                                         bold ? kGpFontBold : kGpFontRegular, kGpUnitPixel, &font)
                        : kUnavailable;
  adopt(font, status);
}
// The native object goes first, because release() clears the handle needed to delete it. The other
// wrappers' destructors keep the same order.
Font::~Font() {
  if (valid()) GdipDeleteFont(static_cast<GpFont*>(handle()));
  release();
}

StringFormat::StringFormat(Align horizontal, Align vertical, bool ellipsis)
    : horizontal_(horizontal), vertical_(vertical), ellipsis_(ellipsis) {
  GpStringFormat* format = nullptr;
  // No wrapping keeps the text on one line, and no clipping lets glyphs reach past the layout box.
  GpStatus status = GdipCreateStringFormat(kGpStringNoWrap | kGpStringNoClip, 0, &format);
  adopt(format, status);
  if (!format) return;
  // The casts rely on Align having the values GDI+ uses: near 0, centre 1, far 2. Reordering that
  // enum would silently change the alignment of text.
  record(GdipSetStringFormatAlign(format, static_cast<INT>(horizontal)));
  record(GdipSetStringFormatLineAlign(format, static_cast<INT>(vertical)));
  record(GdipSetStringFormatTrimming(format, ellipsis ? kGpTrimmingEllipsisCharacter : kGpTrimmingNone));
}
StringFormat::~StringFormat() {
  if (valid()) GdipDeleteStringFormat(static_cast<GpStringFormat*>(handle()));
  release();
}

// Frees the handle whichever derived class adopted it, since GDI+ deletes solid, linear and path
// gradient brushes through one call. The derived constructors therefore only create and adopt.
Brush::~Brush() {
  if (valid()) GdipDeleteBrush(brushOf(*this));
  release();
}

// The colour and the solid mark are set before the GDI+ call, so they hold even when creating the
// brush fails.
SolidBrush::SolidBrush(Argb colour) {
  solid_ = true;
  colour_ = colour;
  GpBrush* brush = nullptr;
  GpStatus status = GdipCreateSolidFill(colour, &brush);
  adopt(brush, status);
}

LinearGradientBrush::LinearGradientBrush(PointF from, PointF to, Argb fromColour, Argb toColour) {
  GpPointF a{from.x, from.y}, b{to.x, to.y};
  GpBrush* brush = nullptr;
  // Flipped tiles keep the end colours just past the two points, where shapes meet their edges.
  GpStatus status = GdipCreateLineBrush(&a, &b, fromColour, toColour, kGpWrapModeTileFlipXY, &brush);
  adopt(brush, status);
}

// The ellipse becomes a path that lives only during construction; the brush doesn't refer to it
// afterwards. The colour runs from the centre to the outline.
PathGradientBrush::PathGradientBrush(const RectF& ellipse, Argb centreColour, Argb surroundColour) {
  GraphicsPath path;
  path.addEllipse(ellipse);
  GpBrush* brush = nullptr;
  GpStatus status = GdipCreatePathGradientFromPath(static_cast<GpPath*>(path.handle()), &brush);
  adopt(brush, status);
  if (!brush) return;
  record(GdipSetPathGradientCenterColor(brush, centreColour));
  // GDI+ takes the count by pointer and may write to it, so it has to be a variable. One colour
  // serves the whole outline.
  INT count = 1;
  record(GdipSetPathGradientSurroundColorsWithCount(brush, &surroundColour, &count));
}

// The width is in world units.
Pen::Pen(Argb colour, float width) : colour_(colour), width_(width) {
  GpPen* pen = nullptr;
  GpStatus status = GdipCreatePen1(colour, width, kGpUnitWorld, &pen);
  adopt(pen, status);
  if (!pen) return;
  record(GdipSetPenStartCap(pen, kGpLineCapRound));
  record(GdipSetPenEndCap(pen, kGpLineCapRound));
  record(GdipSetPenLineJoin(pen, kGpLineJoinRound));
}
Pen::~Pen() {
  if (valid()) GdipDeletePen(penOf(*this));
  release();
}

GraphicsPath::GraphicsPath() {
  GpPath* path = nullptr;
  // With alternate filling, an area enclosed twice is left empty. The knob's rim depends on this:
  // two nested ellipses in one path fill as a ring.
  GpStatus status = GdipCreatePath(kGpFillModeAlternate, &path);
  adopt(path, status);
}
GraphicsPath::~GraphicsPath() {
  if (valid()) GdipDeletePath(static_cast<GpPath*>(handle()));
  release();
}
// Angles are in degrees, clockwise from the positive x axis. If a figure is open, GDI+ joins its
// last point to the start of the arc with a straight line.
void GraphicsPath::addArc(const RectF& box, float startDegrees, float sweepDegrees) {
  record(GdipAddPathArc(static_cast<GpPath*>(handle()), box.x, box.y, box.w, box.h, startDegrees, sweepDegrees));
}
void GraphicsPath::addLine(PointF from, PointF to) {
  record(GdipAddPathLine(static_cast<GpPath*>(handle()), from.x, from.y, to.x, to.y));
}
void GraphicsPath::addRectangle(const RectF& rect) {
  record(GdipAddPathRectangle(static_cast<GpPath*>(handle()), rect.x, rect.y, rect.w, rect.h));
}
void GraphicsPath::addEllipse(const RectF& box) {
  record(GdipAddPathEllipse(static_cast<GpPath*>(handle()), box.x, box.y, box.w, box.h));
}
// Joins the last point to the figure's first one; whatever is added next begins a new figure.
void GraphicsPath::closeFigure() { record(GdipClosePathFigure(static_cast<GpPath*>(handle()))); }

// Owns its pixels, which start at zero and so fully transparent. The GDI+ image is laid over the
// same memory, so what GDI+ draws and what compositeOver writes land in the same place.
Bitmap::Bitmap(int width, int height)
    : width_(width), height_(height), stride_(4 * width), storage_(static_cast<std::size_t>(width) * height, 0u) {
  // Both this pointer and the GDI+ image point into storage_, so the vector must not be resized
  // while the bitmap lives.
  memory_ = storage_.data();
  GpImage* bitmap = nullptr;
  GpStatus status = GdipCreateBitmapFromScan0(width, height, stride_, kGpPixelFormat32bppPARGB,
                                              reinterpret_cast<BYTE*>(memory_), &bitmap);
  adopt(bitmap, status);
}
// Borrows the caller's pixels: they must outlive this object and are not freed by it. The stride
// is the caller's and may exceed 4 x width.
Bitmap::Bitmap(int width, int height, int stride, void* pixels)
    : width_(width), height_(height), stride_(stride), memory_(static_cast<std::uint32_t*>(pixels)) {
  GpImage* bitmap = nullptr;
  // Premultiplied, though the panel is opaque: Wine's GDI+ blends into this format directly but
  // into 32-bit RGB pixel by pixel through a generic path.
  GpStatus status =
      GdipCreateBitmapFromScan0(width, height, stride, kGpPixelFormat32bppPARGB, static_cast<BYTE*>(pixels), &bitmap);
  adopt(bitmap, status);
}
// The destructor's body runs before the members are destroyed, so the GDI+ image is gone before
// the storage it points into.
Bitmap::~Bitmap() {
  if (valid()) GdipDisposeImage(imageOf(*this));
  release();
}

// Keeps the rectangles beside the native region, because visible() and compositeOver work from the
// list while GDI+ clips with the union. An empty list gives a native region of zero size.
Region::Region(std::span<const RectF> rects) : rects_(rects.begin(), rects.end()) {
  GpRegion* region = nullptr;
  GpRectF first = rects.empty() ? GpRectF{0, 0, 0, 0} : GpRectF{rects[0].x, rects[0].y, rects[0].w, rects[0].h};
  GpStatus status = GdipCreateRegionRect(&first, &region);
  adopt(region, status);
  // The first rectangle already made the region, so the union starts with the second. Without a
  // region the loop doesn't run.
  for (std::size_t i = 1; region && i < rects.size(); ++i) {
    GpRectF part{rects[i].x, rects[i].y, rects[i].w, rects[i].h};
    record(GdipCombineRegionRect(region, &part, kGpCombineUnion));
  }
}
Region::~Region() {
  if (valid()) GdipDeleteRegion(static_cast<GpRegion*>(handle()));
  release();
}

namespace {

void prepare(GpGraphics* graphics) {
  GdipSetSmoothingMode(graphics, kGpSmoothingAntiAlias);
  GdipSetTextRenderingHint(graphics, kGpTextAntiAliasGridFit);
}

}  // namespace

// Remembers the bitmap so that drawBitmapAt can write its pixels directly; the bitmap must outlive
// this object. An invalid target yields a null handle with the unavailable status.
Graphics::Graphics(Bitmap& target) : target_(&target) {
  GpGraphics* graphics = nullptr;
  GpStatus status = target.valid() ? GdipGetImageGraphicsContext(imageOf(target), &graphics) : kUnavailable;
  adopt(graphics, status);
  if (graphics) prepare(graphics);
}
// There is no bitmap behind a device context, so target_ is not set and drawBitmapAt goes through
// GDI+.
Graphics::Graphics(void* deviceContext) {
  GpGraphics* graphics = nullptr;
  GpStatus status = GdipCreateFromHDC(static_cast<HDC>(deviceContext), &graphics);
  adopt(graphics, status);
  if (graphics) prepare(graphics);
}
Graphics::~Graphics() {
  if (valid()) GdipDeleteGraphics(context(*this));
  release();
}

// Affects shapes only; text keeps the rendering hint set by prepare().
void Graphics::setAntialias(bool on) {
  record(GdipSetSmoothingMode(context(*this), on ? kGpSmoothingAntiAlias : kGpSmoothingNone));
}
// Meant for scaled images: knobBody uses the bicubic filter to shrink its large rendering.
void Graphics::setHighQuality() {
  record(GdipSetSmoothingMode(context(*this), kGpSmoothingHighQuality));
  record(GdipSetPixelOffsetMode(context(*this), kGpPixelOffsetHighQuality));
  record(GdipSetInterpolationMode(context(*this), kGpInterpolationHighQualityBicubic));
}
// Only a pointer to the region is kept, so it must live until the clip is reset or replaced.
// visible() and compositeOver read its rectangles as device pixels, so set the clip before
// translating.
void Graphics::setClip(const Region& region) {
  record(GdipSetClipRegion(context(*this), static_cast<GpRegion*>(region.handle()), kGpCombineReplace));
  clip_ = &region;
}
void Graphics::resetClip() {
  record(GdipResetClip(context(*this)));
  clip_ = nullptr;
}
// Keeps translation_ in step with GDI+'s matrix, for visible() and drawBitmapAt. Moves add up:
// (10, 5) then (3, 0) gives (13, 5).
void Graphics::translate(float dx, float dy) {
  record(GdipTranslateWorldTransform(context(*this), dx, dy, kGpMatrixOrderPrepend));
  translation_ = {translation_.x + dx, translation_.y + dy};
}
void Graphics::resetTransform() {
  record(GdipResetWorldTransform(context(*this)));
  translation_ = {0.0f, 0.0f};
}
// Replaces pixels instead of blending, so clear(0) makes a bitmap transparent.
void Graphics::clear(Argb colour) { record(GdipGraphicsClear(context(*this), colour)); }

void Graphics::fillRectangle(const Brush& brush, const RectF& rect) {
  record(GdipFillRectangle(context(*this), brushOf(brush), rect.x, rect.y, rect.w, rect.h));
}
void Graphics::fillEllipse(const Brush& brush, const RectF& box) {
  record(GdipFillEllipse(context(*this), brushOf(brush), box.x, box.y, box.w, box.h));
}
void Graphics::fillPath(const Brush& brush, const GraphicsPath& path) {
  record(GdipFillPath(context(*this), brushOf(brush), static_cast<GpPath*>(path.handle())));
}
void Graphics::drawPath(const Pen& pen, const GraphicsPath& path) {
  record(GdipDrawPath(context(*this), penOf(pen), static_cast<GpPath*>(path.handle())));
}
void Graphics::drawEllipse(const Pen& pen, const RectF& box) {
  record(GdipDrawEllipse(context(*this), penOf(pen), box.x, box.y, box.w, box.h));
}
void Graphics::drawLine(const Pen& pen, PointF from, PointF to) {
  record(GdipDrawLine(context(*this), penOf(pen), from.x, from.y, to.x, to.y));
}
void Graphics::drawArc(const Pen& pen, const RectF& box, float startDegrees, float sweepDegrees) {
  record(GdipDrawArc(context(*this), penOf(pen), box.x, box.y, box.w, box.h, startDegrees, sweepDegrees));
}
void Graphics::drawLines(const Pen& pen, std::span<const PointF> points) {
  // The cast needs PointF to be laid out like GpPointF, as two floats, x then y. fillPolygon
  // relies on the same layout.
  record(GdipDrawLines(context(*this), penOf(pen), reinterpret_cast<const GpPointF*>(points.data()),
                       static_cast<INT>(points.size())));
}
void Graphics::fillPolygon(const Brush& brush, std::span<const PointF> points) {
  record(GdipFillPolygon(context(*this), brushOf(brush), reinterpret_cast<const GpPointF*>(points.data()),
                         static_cast<INT>(points.size()), kGpFillModeAlternate));
}

// Measures the text first, so that spillBox can widen the layout when the text is a little too
// long. The box is widened according to the format's alignment, so the text stays where the
// original box would have put it.
void Graphics::drawString(std::string_view text, const Font& font, const RectF& box, const StringFormat& format,
                          const Brush& brush) {
  std::wstring units = wide(text);
  // Wine's GDI+ leaves out the characters past the box's edge even when clipping is off.
  RectF spilled = spillBox(box, measureString(text, font).width, format);
  GpRectF layout{spilled.x, spilled.y, spilled.w, spilled.h};
  record(GdipDrawString(context(*this), units.c_str(), static_cast<INT>(units.size()),
                        static_cast<const GpFont*>(font.handle()), &layout,
                        static_cast<const GpStringFormat*>(format.handle()), brushOf(brush)));
}
// A zero-sized layout sets no limit on the text, and without a format GDI+ starts it at the
// origin's left and top.
void Graphics::drawString(std::string_view text, const Font& font, PointF origin, const Brush& brush) {
  std::wstring units = wide(text);
  GpRectF layout{origin.x, origin.y, 0, 0};
  record(GdipDrawString(context(*this), units.c_str(), static_cast<INT>(units.size()),
                        static_cast<const GpFont*>(font.handle()), &layout, nullptr, brushOf(brush)));
}
// The zero layout means unlimited room, so the result is the natural size, not one cut to a box.
// The default format adds a small margin to the width. The bounds start at zero, which is what an
// untouched result returns.
TextSize Graphics::measureString(std::string_view text, const Font& font) {
  std::wstring units = wide(text);
  GpRectF layout{0, 0, 0, 0}, bounds{0, 0, 0, 0};
  record(GdipMeasureString(context(*this), units.c_str(), static_cast<INT>(units.size()),
                           static_cast<const GpFont*>(font.handle()), &layout, nullptr, &bounds, nullptr, nullptr));
  return {bounds.width, bounds.height};
}

void Graphics::drawImage(const Bitmap& bitmap, const RectF& destination) {
  record(GdipDrawImageRect(context(*this), imageOf(bitmap), destination.x, destination.y, destination.w, destination.h));
}
// Places the bitmap in device pixels, ignoring any translation. With a bitmap target the pixels
// are blended in memory, and the clip's rectangles are passed along because GDI+ isn't there to
// apply them.
void Graphics::drawBitmapAt(const Bitmap& bitmap, int x, int y) {
  if (target_ && target_->pixels()) {
    compositeOver(*target_, bitmap, x, y, clip_ ? clip_->rects() : std::span<const RectF>{});
    return;
  }
  // The translation is taken off for the draw and put back afterwards. translation_ itself doesn't
  // change, so it still describes the matrix once this returns.
  GpStatus status = GdipResetWorldTransform(context(*this));
  record(status);
  record(GdipDrawImageRect(context(*this), imageOf(bitmap), static_cast<float>(x), static_cast<float>(y),
                           static_cast<float>(bitmap.width()), static_cast<float>(bitmap.height())));
  record(GdipTranslateWorldTransform(context(*this), translation_.x, translation_.y, kGpMatrixOrderPrepend));
}
