// Pictures drawn once and composited many times: a panel repaints the same few hundred buttons,
// boxes and labels at the same places, and rasterising them costs far more than copying their
// pixels (under Wine, GDI+ fills take tens of nanoseconds a pixel). A picture is keyed by what it
// shows and by the quarter-pixel phase of its position; compositing premultiplied pictures gives
// what drawing them in place gives.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "editor/graphics.h"

// Pixels all pictures may hold together (four bytes each); past it the least recently drawn go
// until half is left. The panel's own set is a few million.
constexpr std::size_t kPictureBudget = 12'000'000;
constexpr std::size_t kCachedTextChars = 160;

struct PictureEntry {
  std::string key;
  int phase = 0;  // quarter pixels: x + 16 y
  std::unique_ptr<Bitmap> bitmap;
  std::uint64_t lastUse = 0;
};

struct PictureCache {
  std::unordered_multimap<std::uint64_t, PictureEntry> entries;
  std::size_t pixels = 0;  // of all entries
  std::uint64_t uses = 0;  // draws so far, the clock of lastUse
  int hits = 0;
  int misses = 0;
};

// The bytes a picture's key is made of; each part is appended with a separator.
class PictureKey {
 public:
  explicit PictureKey(std::string_view kind) : bytes_(kind) {}
  PictureKey& operator<<(float value);
  PictureKey& operator<<(int value);
  PictureKey& operator<<(Argb value);
  PictureKey& operator<<(bool value);
  PictureKey& operator<<(std::string_view text);
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

using PaintPicture = void (*)(Graphics& graphics, const void* context);

// Composites the picture of `key` covering `bounds` (logical, with room for anti-aliased edges);
// on a miss `paint` draws it first, at the same logical coordinates. Skipped outside the clip.
void drawPicture(Graphics& graphics, PictureCache& cache, const PictureKey& key, const RectF& bounds,
                 PaintPicture paint, const void* context);

template <typename Paint>
void drawPicture(Graphics& graphics, PictureCache& cache, const PictureKey& key, const RectF& bounds,
                 const Paint& paint) {
  drawPicture(graphics, cache, key, bounds,
              [](Graphics& target, const void* context) { (*static_cast<const Paint*>(context))(target); }, &paint);
}

// Boxed text, a solid colour, through the cache; text spills over the box's sides as it may.
void drawCachedText(Graphics& graphics, PictureCache& cache, std::string_view text, const Font& font, const RectF& box,
                    const StringFormat& format, Argb colour);
// Unboxed text from its top-left point.
void drawCachedText(Graphics& graphics, PictureCache& cache, std::string_view text, const Font& font, PointF origin,
                    Argb colour);
void clearPictureCache(PictureCache& cache);
// Drops the least recently drawn pictures until they hold half the budget.
void evictPictures(PictureCache& cache);
