/*
 * Draws a picture once into its own bitmap and copies that bitmap on later requests with the same
 * key and quarter-pixel phase. drawPicture does the lookup, and on a miss paints, composites and
 * stores. Both drawCachedText overloads work out bounds and pass through drawText, which builds
 * the key and hands paintText over as the painter. The entries and their pixel total in
 * PictureCache must change together, since the total decides when evictPictures runs.
 */
#include "editor/picture_cache.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr std::uint64_t kFnvSeed = 0x14650FB0739D0383ull;
constexpr std::uint64_t kFnvPrime = 0x100000001B3ull;
// Larger pictures are painted straight to the target and not stored.
constexpr int kLargestSide = 2048;
constexpr float kEdge = 1.0f;        // room for anti-aliasing around the bounds
constexpr float kTextSpillRoom = 16.0f;  // on each side of a text box

// Mixes in one byte at a time, then the phase. The result only narrows the search; drawPicture
// still compares phase and full key, so a collision costs time but cannot show a wrong picture.
std::uint64_t hashOf(std::string_view bytes, int phase) {
  std::uint64_t hash = kFnvSeed;
  for (char c : bytes) {
    // Without the cast a negative char would be sign-extended and change the upper bits of the
    // hash too.
    hash ^= static_cast<unsigned char>(c);
    hash *= kFnvPrime;
  }
  hash ^= static_cast<std::uint64_t>(phase);
  return hash * kFnvPrime;
}

// The quarter of a pixel in which the fraction lies: 10.6 gives 2, and -0.25 gives 3 because floor
// goes down to -1. The mask covers a tiny negative value whose fraction rounds up to 1.0, turning
// 4 into 0.
int quarter(float value) { return static_cast<int>((value - std::floor(value)) * 4.0f) & 3; }

template <typename T>
void appendRaw(std::string& bytes, T value) {
  // Copies the value's memory as it is, so T must be trivially copyable, and the key has meaning
  // only inside the running process.
  char raw[sizeof(T)];
  std::memcpy(raw, &value, sizeof(T));
  bytes.append(raw, sizeof(T));
  bytes.push_back('|');
}

// Borrows everything it refers to and may live only as long as the call that made it.
struct TextRequest {
  std::string_view text;
  const Font& font;
  const StringFormat* format;  // null: unboxed from origin
  RectF box;
  Argb colour;
  PictureCache& cache;
};

}  // namespace

PictureKey& PictureKey::operator<<(float value) {
  appendRaw(bytes_, value);
  return *this;
}
PictureKey& PictureKey::operator<<(int value) {
  appendRaw(bytes_, value);
  return *this;
}
PictureKey& PictureKey::operator<<(Argb value) {
  appendRaw(bytes_, value);
  return *this;
}
PictureKey& PictureKey::operator<<(bool value) {
  appendRaw(bytes_, value ? 'y' : 'n');
  return *this;
}
PictureKey& PictureKey::operator<<(std::string_view text) {
  // The length goes first so that neighbouring texts cannot run together: "ab" then "c" differs
  // from "a" then "bc".
  appendRaw(bytes_, static_cast<int>(text.size()));
  bytes_.append(text);
  return *this;
}

void drawPicture(Graphics& graphics, PictureCache& cache, const PictureKey& key, const RectF& bounds,
                 PaintPicture paint, const void* context) {
  RectF grown{bounds.x - kEdge, bounds.y - kEdge, bounds.w + 2 * kEdge, bounds.h + 2 * kEdge};
  // Tested before the counters, so clipped pictures neither age the others nor count as misses.
  if (!graphics.visible(grown)) return;
  PointF offset = graphics.translation();
  float x = grown.x + offset.x, y = grown.y + offset.y;
  int phase = quarter(x) + 16 * quarter(y);
  int left = static_cast<int>(std::floor(x)), top = static_cast<int>(std::floor(y));
  std::uint64_t hash = hashOf(key.bytes(), phase);
  auto [first, last] = cache.entries.equal_range(hash);
  PictureEntry* found = nullptr;
  for (auto it = first; it != last && !found; ++it)
    if (it->second.phase == phase && it->second.key == key.bytes()) found = &it->second;
  ++cache.uses;
  if (found) {
    ++cache.hits;
    found->lastUse = cache.uses;
    graphics.drawBitmapAt(*found->bitmap, left, top);
    return;
  }
  ++cache.misses;
  // The two extra pixels take up the fractional start, which can push the content almost a pixel
  // further: a grown width of 20.5 gives 21 + 2 = 23.
  int width = static_cast<int>(std::ceil(grown.w)) + 2, height = static_cast<int>(std::ceil(grown.h)) + 2;
  if (width <= 0 || height <= 0 || width > kLargestSide || height > kLargestSide) {
    paint(graphics, context);
    return;
  }
  std::size_t area = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  // Makes room before the new picture is added. The largest one has 2048 * 2048, about 4.2 million
  // pixels, which fits beside the half budget that eviction leaves.
  if (cache.pixels + area > kPictureBudget) evictPictures(cache);
  auto bitmap = std::make_unique<Bitmap>(width, height);
  {
    // Scoped so that this Graphics is gone before the bitmap is drawn from.
    Graphics picture(*bitmap);
    picture.clear(0);
    // The picture's pixel (0, 0) is the device pixel (left, top); the fraction stays exact.
    picture.translate(offset.x - static_cast<float>(left), offset.y - static_cast<float>(top));
    paint(picture, context);
  }
  // Must precede the emplace, which moves the bitmap away.
  graphics.drawBitmapAt(*bitmap, left, top);
  cache.entries.emplace(hash, PictureEntry{key.bytes(), phase, std::move(bitmap), cache.uses});
  cache.pixels += area;
}

// Sorts iterators by last use and erases from the oldest. This works because erasing from an
// unordered_multimap invalidates only the erased iterator. The area is subtracted first, since the
// erase destroys the bitmap it is read from.
void evictPictures(PictureCache& cache) {
  using Entry = decltype(cache.entries)::iterator;
  std::vector<Entry> byAge;
  for (auto it = cache.entries.begin(); it != cache.entries.end(); ++it) byAge.push_back(it);
  std::sort(byAge.begin(), byAge.end(), [](Entry a, Entry b) { return a->second.lastUse < b->second.lastUse; });
  for (Entry entry : byAge) {
    if (cache.pixels <= kPictureBudget / 2) break;
    cache.pixels -= static_cast<std::size_t>(entry->second.bitmap->width()) * entry->second.bitmap->height();
    cache.entries.erase(entry);
  }
}

namespace {

void paintText(Graphics& graphics, const TextRequest& request) {
  SolidBrush brush(request.colour);
  if (request.format)
    graphics.drawString(request.text, request.font, request.box, *request.format, brush);
  else
    graphics.drawString(request.text, request.font, PointF{request.box.x, request.box.y}, brush);
}

void drawText(Graphics& graphics, const TextRequest& request, RectF bounds) {
  if (request.text.size() > kCachedTextChars) {
    paintText(graphics, request);
    return;
  }
  PictureKey key("text");
  // The box's position is not part of the key: drawPicture accounts for its fraction by the phase
  // and for its whole pixels when compositing.
  key << request.text << request.font.pixels() << request.font.bold() << request.colour;
  if (request.format)
    key << request.box.w << request.box.h << static_cast<int>(request.format->horizontal())
        << static_cast<int>(request.format->vertical()) << request.format->ellipsis();
  drawPicture(graphics, request.cache, key, bounds, [&request](Graphics& target) { paintText(target, request); });
}

}  // namespace

void drawCachedText(Graphics& graphics, PictureCache& cache, std::string_view text, const Font& font, const RectF& box,
                    const StringFormat& format, Argb colour) {
  if (text.empty()) return;
  RectF bounds{box.x - kTextSpillRoom, box.y - 2, box.w + 2 * kTextSpillRoom, box.h + 4};
  drawText(graphics, TextRequest{text, font, &format, box, colour, cache}, bounds);
}

void drawCachedText(Graphics& graphics, PictureCache& cache, std::string_view text, const Font& font, PointF origin,
                    Argb colour) {
  if (text.empty()) return;
  // No glyph is wider than its em nor a line taller than one and a half: bounds without measuring.
  float pixels = font.pixels();
  RectF bounds{origin.x - 2, origin.y - 2, pixels * static_cast<float>(text.size()) + 4, 1.5f * pixels + 4};
  drawText(graphics, TextRequest{text, font, nullptr, RectF{origin.x, origin.y, 0, 0}, colour, cache}, bounds);
}

// The total must be reset with the entries or the next draws would evict too early. The use, hit
// and miss counters run on.
void clearPictureCache(PictureCache& cache) {
  cache.entries.clear();
  cache.pixels = 0;
}
