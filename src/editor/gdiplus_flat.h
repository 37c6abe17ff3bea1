// The flat GDI+ functions the Windows backend calls, declared from their documented signatures.
// Objects are opaque; every function answers a status, 0 for success.
#pragma once

#include <windows.h>

#include <cstdint>

extern "C" {

// The types are declared and never defined here, so code can hold pointers to them but cannot
// copy, size or look into one. Each pointer comes out of a create or get call through its last
// parameter and goes back through the matching delete or dispose call.
struct GpGraphics;
struct GpBrush;
struct GpPen;
struct GpPath;
struct GpImage;
struct GpRegion;
struct GpFont;
struct GpFontFamily;
struct GpFontCollection;
struct GpStringFormat;

using GpStatus = int;
using GpArgb = std::uint32_t;

// Arrays of this struct are handed over by pointer, so it must stay two packed floats in this
// order.
struct GpPointF {
  float x, y;
};
struct GpRectF {
  float x, y, width, height;
};

// GDI+ reads this struct by address at startup, so the order and types of its fields are a binary
// contract and not free to change.
struct GdiplusStartupInput {
  // GDI+ refuses to start on a version it does not know; 1 is the plain request, which the four
  // fields here complete.
  std::uint32_t version = 1;
  void* debugEventCallback = nullptr;
  // While this is FALSE, GDI+ runs its own background thread and the output argument of
  // GdiplusStartup may be null. TRUE would require an output struct and calls to the hooks
  // returned in it.
  BOOL suppressBackgroundThread = FALSE;
  BOOL suppressExternalCodecs = FALSE;
};

// Values of several unrelated GDI+ enumerations share this unnamed one, so equal numbers mean
// different things by parameter: 0 is a unit, a font style, a fill mode and more. Being unscoped
// over int, they convert to INT arguments without a cast, and the compiler will not catch one
// passed to the wrong parameter.
enum : int {
  kGpUnitWorld = 0,
  kGpUnitPixel = 2,
  kGpFontRegular = 0,
  kGpFontBold = 1,
  kGpFillModeAlternate = 0,
  kGpWrapModeTileFlipXY = 3,
  kGpLineCapRound = 2,
  kGpLineJoinRound = 2,
  kGpCombineReplace = 0,
  kGpCombineUnion = 1,
  kGpMatrixOrderPrepend = 0,
  kGpSmoothingHighQuality = 2,
  kGpSmoothingNone = 3,
  kGpSmoothingAntiAlias = 4,
  kGpPixelOffsetHighQuality = 2,
  kGpInterpolationHighQualityBicubic = 7,
  kGpTextAntiAliasGridFit = 3,
  // The two string format values are bit flags, to be joined with | into the one flags argument of
  // GdipCreateStringFormat.
  kGpStringNoWrap = 0x1000,
  kGpStringNoClip = 0x4000,
  kGpTrimmingNone = 0,
  kGpTrimmingEllipsisCharacter = 3,
  kGpPixelFormat32bppPARGB = 0xE200B,
};

// Must succeed before any other call in this header; the token it writes is what GdiplusShutdown
// needs.
GpStatus WINAPI GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, void* output);
// Every GDI+ object has to be deleted before this call, as deleting one afterwards touches a
// library that has already gone.
void WINAPI GdiplusShutdown(ULONG_PTR token);

// A null collection searches the installed fonts. A missing family gives a non-zero status, which
// is what lets a caller walk a list of fallback names.
GpStatus WINAPI GdipCreateFontFamilyFromName(const WCHAR* name, GpFontCollection* collection, GpFontFamily** family);
GpStatus WINAPI GdipGetGenericFontFamilySansSerif(GpFontFamily** family);
GpStatus WINAPI GdipCloneFontFamily(GpFontFamily* family, GpFontFamily** clone);
GpStatus WINAPI GdipDeleteFontFamily(GpFontFamily* family);
GpStatus WINAPI GdipNewInstalledFontCollection(GpFontCollection** collection);
// Gives the size of the array to allocate before GdipGetFontCollectionFamilyList, whose wanted
// argument is that array's capacity and whose found result is how many entries were filled.
GpStatus WINAPI GdipGetFontCollectionFamilyCount(GpFontCollection* collection, INT* count);
GpStatus WINAPI GdipGetFontCollectionFamilyList(GpFontCollection* collection, INT wanted, GpFontFamily** families,
                                                INT* found);
GpStatus WINAPI GdipCreateFont(const GpFontFamily* family, float size, INT style, INT unit, GpFont** font);
GpStatus WINAPI GdipDeleteFont(GpFont* font);

GpStatus WINAPI GdipCreateStringFormat(INT flags, LANGID language, GpStringFormat** format);
GpStatus WINAPI GdipSetStringFormatAlign(GpStringFormat* format, INT align);
GpStatus WINAPI GdipSetStringFormatLineAlign(GpStringFormat* format, INT align);
GpStatus WINAPI GdipSetStringFormatTrimming(GpStringFormat* format, INT trimming);
GpStatus WINAPI GdipDeleteStringFormat(GpStringFormat* format);

GpStatus WINAPI GdipCreateSolidFill(GpArgb colour, GpBrush** brush);
// Gradient brushes are declared through the plain GpBrush pointer, so one handle type and
// GdipDeleteBrush serve them all. C linkage carries no parameter types, so this links as long as
// the sizes of the parameters match.
GpStatus WINAPI GdipCreateLineBrush(const GpPointF* from, const GpPointF* to, GpArgb fromColour, GpArgb toColour,
                                    INT wrapMode, GpBrush** brush);
GpStatus WINAPI GdipCreatePathGradientFromPath(const GpPath* path, GpBrush** brush);
GpStatus WINAPI GdipSetPathGradientCenterColor(GpBrush* brush, GpArgb colour);
// The count goes both in and out, so it must be a variable holding the number of colours and may
// come back changed.
GpStatus WINAPI GdipSetPathGradientSurroundColorsWithCount(GpBrush* brush, const GpArgb* colours, INT* count);
GpStatus WINAPI GdipDeleteBrush(GpBrush* brush);

GpStatus WINAPI GdipCreatePen1(GpArgb colour, float width, INT unit, GpPen** pen);
GpStatus WINAPI GdipSetPenStartCap(GpPen* pen, INT cap);
GpStatus WINAPI GdipSetPenEndCap(GpPen* pen, INT cap);
GpStatus WINAPI GdipSetPenLineJoin(GpPen* pen, INT join);
GpStatus WINAPI GdipDeletePen(GpPen* pen);

GpStatus WINAPI GdipCreatePath(INT fillMode, GpPath** path);
GpStatus WINAPI GdipAddPathArc(GpPath* path, float x, float y, float w, float h, float start, float sweep);
GpStatus WINAPI GdipAddPathLine(GpPath* path, float x1, float y1, float x2, float y2);
GpStatus WINAPI GdipAddPathRectangle(GpPath* path, float x, float y, float w, float h);
GpStatus WINAPI GdipAddPathEllipse(GpPath* path, float x, float y, float w, float h);
GpStatus WINAPI GdipClosePathFigure(GpPath* path);
GpStatus WINAPI GdipDeletePath(GpPath* path);

// With null pixels GDI+ allocates the memory itself. Otherwise the bitmap draws straight into the
// caller's buffer, which must outlive it; stride is the bytes from one row to the next.
GpStatus WINAPI GdipCreateBitmapFromScan0(INT width, INT height, INT stride, INT format, BYTE* pixels, GpImage** bitmap);
GpStatus WINAPI GdipDisposeImage(GpImage* image);

// A region of several rectangles starts from one here and grows through GdipCombineRegionRect with
// kGpCombineUnion.
GpStatus WINAPI GdipCreateRegionRect(const GpRectF* rect, GpRegion** region);
GpStatus WINAPI GdipCombineRegionRect(GpRegion* region, const GpRectF* rect, INT mode);
GpStatus WINAPI GdipDeleteRegion(GpRegion* region);

GpStatus WINAPI GdipGetImageGraphicsContext(GpImage* image, GpGraphics** graphics);
// The graphics borrows the device context, so it must be deleted before the context is released.
GpStatus WINAPI GdipCreateFromHDC(HDC dc, GpGraphics** graphics);
GpStatus WINAPI GdipDeleteGraphics(GpGraphics* graphics);
GpStatus WINAPI GdipSetSmoothingMode(GpGraphics* graphics, INT mode);
GpStatus WINAPI GdipSetPixelOffsetMode(GpGraphics* graphics, INT mode);
GpStatus WINAPI GdipSetInterpolationMode(GpGraphics* graphics, INT mode);
GpStatus WINAPI GdipSetTextRenderingHint(GpGraphics* graphics, INT hint);
GpStatus WINAPI GdipSetClipRegion(GpGraphics* graphics, GpRegion* region, INT mode);
GpStatus WINAPI GdipResetClip(GpGraphics* graphics);
GpStatus WINAPI GdipTranslateWorldTransform(GpGraphics* graphics, float dx, float dy, INT order);
GpStatus WINAPI GdipResetWorldTransform(GpGraphics* graphics);
GpStatus WINAPI GdipGraphicsClear(GpGraphics* graphics, GpArgb colour);

GpStatus WINAPI GdipFillRectangle(GpGraphics* graphics, GpBrush* brush, float x, float y, float w, float h);
GpStatus WINAPI GdipFillEllipse(GpGraphics* graphics, GpBrush* brush, float x, float y, float w, float h);
GpStatus WINAPI GdipFillPath(GpGraphics* graphics, GpBrush* brush, GpPath* path);
GpStatus WINAPI GdipDrawPath(GpGraphics* graphics, GpPen* pen, GpPath* path);
GpStatus WINAPI GdipDrawEllipse(GpGraphics* graphics, GpPen* pen, float x, float y, float w, float h);
GpStatus WINAPI GdipDrawLine(GpGraphics* graphics, GpPen* pen, float x1, float y1, float x2, float y2);
GpStatus WINAPI GdipDrawArc(GpGraphics* graphics, GpPen* pen, float x, float y, float w, float h, float start,
                            float sweep);
GpStatus WINAPI GdipDrawLines(GpGraphics* graphics, GpPen* pen, const GpPointF* points, INT count);
GpStatus WINAPI GdipFillPolygon(GpGraphics* graphics, GpBrush* brush, const GpPointF* points, INT count, INT fillMode);
// The text is UTF-16 and length counts its code units, or is -1 for text ending in a null.
GpStatus WINAPI GdipDrawString(GpGraphics* graphics, const WCHAR* text, INT length, const GpFont* font,
                               const GpRectF* layout, const GpStringFormat* format, const GpBrush* brush);
GpStatus WINAPI GdipMeasureString(GpGraphics* graphics, const WCHAR* text, INT length, const GpFont* font,
                                  const GpRectF* layout, const GpStringFormat* format, GpRectF* bounds, INT* fitted,
                                  INT* lines);
GpStatus WINAPI GdipDrawImageRect(GpGraphics* graphics, GpImage* image, float x, float y, float w, float h);

}  // extern "C"
