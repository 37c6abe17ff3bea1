/*
 * Draws short texts by copying ready-made bitmaps. The drawCachedText overloads return on empty
 * text and draw long text directly; the rest goes to drawThroughCache, which splits the device
 * position into whole pixels and a quarter-pixel phase and looks the text up. On a miss
 * renderEntry prepares a bitmap, and if that fails the text is drawn directly. The copy is made
 * with the transform reset, so the target may carry nothing but a translation.
 */
#include "editor/text_cache.h"

#include <cmath>

namespace {

constexpr std::uint64_t kFnvSeed = 0x14650FB0739D0383ull;
constexpr std::uint64_t kFnvPrime = 0x100000001B3ull;
constexpr int kLargestWidth = 2048;
constexpr int kLargestHeight = 512;
// Boxed text is not clipped to its box: a narrow label may spill over its sides this far.
constexpr int kOverflow = 12;

// Feeds all eight bytes of value into the hash, lowest first, so small numbers also pass through
// eight rounds.
std::uint64_t fold(std::uint64_t hash, std::uint64_t value) {
  for (int i = 0; i < 8; ++i) {
    hash ^= (value >> (8 * i)) & 0xFF;
    hash *= kFnvPrime;
  }
  return hash;
}

// Packs the three settings into one number, distinct while the vertical value stays below 8:
// horizontal 2, vertical 1 with ellipsis gives 128 + 8 + 1 = 137. It is never -1 for non-negative
// settings, which drawThroughCache uses for unboxed text.
int layoutCode(const StringFormat& format) {
  return 64 * static_cast<int>(format.horizontal()) + 8 * static_cast<int>(format.vertical()) +
         (format.ellipsis() ? 1 : 0);
}

// Quarter pixels of the fraction of each coordinate on the device.
int phaseOf(float x, float y) {
  // The mask turns a fraction that rounded up to 1.0 into 0. A position of (10.5, 3.75) gives 2
  // and 3, packed as 2 + 16 * 3 = 50; renderEntry unpacks it with & 15 and >> 4.
  int px = static_cast<int>((x - std::floor(x)) * 4.0f) & 3;
  int py = static_cast<int>((y - std::floor(y)) * 4.0f) & 3;
  return px + 16 * py;
}

// Equal hashes do not prove equal requests, so everything that shapes the picture is compared
// here, the text last and only when all numbers agree.
bool matches(const TextCacheEntry& entry, std::string_view text, const Font& font, Argb colour, int boxWidth,
             int boxHeight, int phase, int layout) {
  return entry.fontPixels == font.pixels() && entry.bold == font.bold() && entry.colour == colour &&
         entry.boxWidth == boxWidth && entry.boxHeight == boxHeight && entry.phase == phase && entry.layout == layout &&
         entry.text == text;
}

struct TextRequest {
  std::string_view text;
  const Font& font;
  Argb colour;
  const StringFormat* format;  // null: unboxed
  RectF box;                   // device coordinates; unboxed: origin only
};

// Renders the text into a fresh entry; false when its picture would be empty or too large.
bool renderEntry(Graphics& target, const TextRequest& request, int phase, TextCacheEntry& entry) {
  int width, height;
  if (request.format) {
    // Room for the spill on both sides, one pixel of lead and up to three quarters of phase: a box
    // of 50 by 12 needs a bitmap of 77 by 15.
    width = entry.boxWidth + 3 + 2 * kOverflow;
    height = entry.boxHeight + 3;
  } else {
    // Unboxed text has no given size, so it is measured, which happens only on a miss.
    TextSize size = target.measureString(request.text, request.font);
    width = static_cast<int>(std::ceil(size.width)) + 4;
    height = static_cast<int>(std::ceil(size.height)) + 4;
  }
  if (width <= 0 || height <= 0 || width > kLargestWidth || height > kLargestHeight) return false;
  entry.bitmap = std::make_unique<Bitmap>(width, height);
  {
    Graphics graphics(*entry.bitmap);
    graphics.clear(0);
    SolidBrush brush(request.colour);
    // Places the text at its phase behind one pixel of lead, plus the spill room if boxed. Phase
    // 50 gives x = 0.5 + 1 + 12 = 13.5 and y = 0.75 + 1 = 1.75. drawThroughCache subtracts the
    // same lead and must change with it.
    float x = static_cast<float>(phase & 15) / 4.0f + 1.0f + (request.format ? kOverflow : 0.0f);
    float y = static_cast<float>(phase >> 4) / 4.0f + 1.0f;
    if (request.format)
      graphics.drawString(request.text, request.font, RectF{x, y, request.box.w, request.box.h}, *request.format, brush);
    else
      graphics.drawString(request.text, request.font, PointF{x, y}, brush);
  }
  // Made for the target's device after the drawing Graphics has gone out of scope. An invalid
  // result makes the caller draw the text directly.
  entry.cached = std::make_unique<CachedBitmap>(*entry.bitmap, target);
  return entry.cached->valid();
}

void drawThroughCache(Graphics& graphics, TextCache& cache, const TextRequest& request) {
  // The request's box arrives in the caller's coordinates; adding the translation gives the device
  // position from which phase and target pixel are taken.
  PointF offset = graphics.translation();
  float x = request.box.x + offset.x;
  float y = request.box.y + offset.y;
  int phase = phaseOf(x, y);
  int boxWidth = request.format ? static_cast<int>(std::ceil(request.box.w)) : 0;
  int boxHeight = request.format ? static_cast<int>(std::ceil(request.box.h)) : 0;
  // Unboxed requests use -1 and a box of zero size, which keeps them apart from boxed ones with
  // the same text.
  int layout = request.format ? layoutCode(*request.format) : -1;
  std::uint64_t key =
      textCacheKey(request.text, request.font, request.colour, (boxWidth << 16) + boxHeight, phase, layout);
  auto [first, last] = cache.entries.equal_range(key);
  const TextCacheEntry* found = nullptr;
  for (auto it = first; it != last && !found; ++it)
    if (matches(it->second, request.text, request.font, request.colour, boxWidth, boxHeight, phase, layout))
      found = &it->second;
  if (!found) {
    ++cache.misses;
    // Empties the whole cache instead of ageing entries. It happens before the new entry is added,
    // while no pointer into the cache is held.
    if (static_cast<int>(cache.entries.size()) > kTextCacheLimit) clearTextCache(cache);
    TextCacheEntry entry{std::string(request.text), request.font.pixels(), request.font.bold(), request.colour,
                         boxWidth, boxHeight, phase, layout, nullptr, nullptr};
    // Nothing is stored in this case, so the same text counts as a miss on each draw. The
    // transform is still in place, hence the caller's coordinates.
    if (!renderEntry(graphics, request, phase, entry)) {
      SolidBrush brush(request.colour);
      if (request.format)
        graphics.drawString(request.text, request.font, request.box, *request.format, brush);
      else
        graphics.drawString(request.text, request.font, PointF{request.box.x, request.box.y}, brush);
      return;
    }
    // The address stays good for the copy below, as unordered_multimap does not move its elements.
    found = &cache.entries.emplace(key, std::move(entry))->second;
  } else {
    ++cache.hits;
  }
  // x and y already contain the translation, so leaving it active would risk applying it twice. It
  // is put back after the copy; a scale or rotation would be lost.
  graphics.resetTransform();
  int overflow = request.format ? kOverflow : 0;
  // Takes back the lead added in renderEntry: boxed text at x = 100.5 is copied to 100 - 1 - 12 =
  // 87, and its 13.5 inside the bitmap lands on 100.5 again.
  graphics.drawCachedBitmap(*found->cached, static_cast<int>(std::floor(x)) - 1 - overflow,
                            static_cast<int>(std::floor(y)) - 1);
  graphics.translate(offset.x, offset.y);
}

}  // namespace

// The font enters by its handle, while matches compares size and weight. boxCode holds the width
// above the lower 16 bits and the height in them.
std::uint64_t textCacheKey(std::string_view text, const Font& font, Argb colour, int boxCode, int phase, int layout) {
  std::uint64_t hash = kFnvSeed;
  for (char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= kFnvPrime;
  }
  hash = fold(hash, reinterpret_cast<std::uintptr_t>(font.handle()));
  hash = fold(hash, colour);
  hash = fold(hash, static_cast<std::uint64_t>(boxCode));
  hash = fold(hash, static_cast<std::uint64_t>(phase));
  return fold(hash, static_cast<std::uint64_t>(layout));
}

void drawCachedText(Graphics& graphics, TextCache& cache, std::string_view text, const Font& font, const RectF& box,
                    const StringFormat& format, Argb colour) {
  // Two units of margin keep text whose box just touches the clip from being dropped.
  if (text.empty() || !graphics.visible(RectF{box.x - 2, box.y - 2, box.w + 4, box.h + 4})) return;
  if (text.size() > kCachedTextChars) {
    SolidBrush brush(colour);
    graphics.drawString(text, font, box, format, brush);
    return;
  }
  drawThroughCache(graphics, cache, TextRequest{text, font, colour, &format, box});
}

void drawCachedText(Graphics& graphics, TextCache& cache, std::string_view text, const Font& font, PointF origin,
                    Argb colour) {
  // No visibility test here, because the extent of unboxed text is unknown until it is measured.
  if (text.empty()) return;
  if (text.size() > kCachedTextChars) {
    SolidBrush brush(colour);
    graphics.drawString(text, font, origin, brush);
    return;
  }
  drawThroughCache(graphics, cache, TextRequest{text, font, colour, nullptr, RectF{origin.x, origin.y, 0, 0}});
}

// Destroys the bitmaps, so no entry pointer may be used afterwards; the hit and miss counters are
// kept.
void clearTextCache(TextCache& cache) { cache.entries.clear(); }
