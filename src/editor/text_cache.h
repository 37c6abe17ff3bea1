// Text drawn once into a bitmap and reused: a panel repaints the same few hundred labels at the
// same places, and laying out text costs far more than copying its pixels.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "editor/graphics.h"

constexpr int kTextCacheLimit = 1500;       // more entries than this empties the cache first
constexpr std::size_t kCachedTextChars = 160;

struct TextCacheEntry {
  std::string text;
  float fontPixels = 0.0f;
  bool bold = false;
  Argb colour = 0;
  int boxWidth = 0, boxHeight = 0;  // ceil of the box; 0 x 0 unboxed
  int phase = 0;                    // quarter pixels: x + 16 y
  int layout = 0;                   // alignments and trimming
  std::unique_ptr<Bitmap> bitmap;
  std::unique_ptr<CachedBitmap> cached;
};

struct TextCache {
  std::unordered_multimap<std::uint64_t, TextCacheEntry> entries;
  int hits = 0;
  int misses = 0;
};

// 64-bit FNV-1a over the UTF-8 bytes, folded with everything the picture depends on.
std::uint64_t textCacheKey(std::string_view text, const Font& font, Argb colour, int boxCode, int phase, int layout);

// Boxed text; skipped when the box, grown by 2 px, is outside the clip.
void drawCachedText(Graphics& graphics, TextCache& cache, std::string_view text, const Font& font, const RectF& box,
                    const StringFormat& format, Argb colour);
// Unboxed text from its top-left point.
void drawCachedText(Graphics& graphics, TextCache& cache, std::string_view text, const Font& font, PointF origin,
                    Argb colour);
void clearTextCache(TextCache& cache);
