// What both graphics backends share: the count of live handles and the clip test.
#include <emmintrin.h>

#include <algorithm>
#include <atomic>
#include <cmath>

#include "editor/graphics.h"

namespace {

// Counts non-null handles held by GraphicsObject. It is atomic, so wrappers may come and go on
// several threads without losing a count.
std::atomic<int> liveObjects{0};

}  // namespace

// The comparisons are strict, so boxes that only share an edge don't intersect: one ending at x =
// 10 misses one starting there.
bool rectsIntersect(const RectF& a, const RectF& b) {
  return a.x < b.right() && b.x < a.right() && a.y < b.bottom() && b.y < a.bottom();
}

// Widens the box by the overhang plus 2, keeping the aligned edge or centre in place. With x 100,
// width 50 and text 60 wide, grow is 12 and the left edge becomes 100, 94 or 88 for near, centre
// and far. Text within the box, or ellipsis text too long to spill, keeps its box, so trimming
// still applies to the latter.
RectF spillBox(const RectF& box, float textWidth, const StringFormat& format) {
  if (textWidth <= box.w || (format.ellipsis() && textWidth > box.w * kTextSpill)) return box;
  float grow = textWidth - box.w + 2.0f;
  float left = format.horizontal() == Align::nearSide ? box.x
               : format.horizontal() == Align::centre ? box.x - grow / 2
                                                      : box.x - grow;
  return {left, box.y, box.w + grow, box.h};
}

int liveGraphicsObjects() { return liveObjects.load(); }

// A null handle is stored and its status recorded, but it isn't counted. Adopting over a live
// handle would lose it and leave the count too high.
void GraphicsObject::adopt(void* handle, int status) {
  handle_ = handle;
  record(status);
  if (handle_) liveObjects.fetch_add(1);
}

// Doesn't free the native object: destructors do that first. Clearing the handle makes a second
// call do nothing.
void GraphicsObject::release() {
  if (handle_) liveObjects.fetch_sub(1);
  handle_ = nullptr;
}

// The clip's rectangles are in device coordinates, so the rectangle is moved by the current
// translation before the test.
bool Graphics::visible(const RectF& rect) const {
  if (!clip_) return true;
  RectF device{rect.x + translation_.x, rect.y + translation_.y, rect.w, rect.h};
  for (const RectF& part : clip_->rects())
    if (rectsIntersect(device, part)) return true;
  return false;
}

namespace {

// Right and bottom are exclusive.
struct PixelSpan {
  int left, top, right, bottom;
};

// Two channels at once (bits 0..7 and 16..23) scaled by keep / 255, rounded.
inline std::uint32_t scalePair(std::uint32_t pair, std::uint32_t keep) {
  // The largest sum, 255 x 255 + 128 = 65153, fits in 16 bits, so the lower channel never carries
  // into the upper one.
  std::uint32_t x = pair * keep + 0x00800080u;
  return ((x + ((x >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
}

// Premultiplied source over destination: d x (255 - source alpha) / 255 + s. A transparent source
// pixel (all zero) leaves the destination, an opaque one replaces it, with no branch.
inline std::uint32_t over(std::uint32_t s, std::uint32_t d) {
  std::uint32_t keep = 255 - (s >> 24);
  // Channels can't overflow while the source is premultiplied: its colour is at most alpha, and
  // the scaled destination at most 255 - alpha. 0x80400000 over white gives 0xFFBF7F7F.
  return s + scalePair(d & 0x00FF00FFu, keep) + (scalePair((d >> 8) & 0x00FF00FFu, keep) << 8);
}

// Sixteen-bit channels of two pixels scaled by their keep factors, rounded as scalePair.
inline __m128i scaleChannels(__m128i channels, __m128i keep) {
  __m128i x = _mm_add_epi16(_mm_mullo_epi16(channels, keep), _mm_set1_epi16(128));
  return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
}

// Four pixels at a time: the same arithmetic as over(), in the SSE2 every x86-64 processor has.
void blendRow(std::uint32_t* out, const std::uint32_t* in, int count) {
  const __m128i zero = _mm_setzero_si128();
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
    __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + i));
    __m128i keep = _mm_sub_epi32(_mm_set1_epi32(255), _mm_srli_epi32(s, 24));
    // Copies the factor into both 16-bit halves, so that the unpacking below gives each of a
    // pixel's four channels its own.
    keep = _mm_or_si128(keep, _mm_slli_epi32(keep, 16));
    __m128i low = scaleChannels(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi32(keep, keep));
    __m128i high = scaleChannels(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi32(keep, keep));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_add_epi8(s, _mm_packus_epi16(low, high)));
  }
  for (; i < count; ++i) out[i] = over(in[i], out[i]);
}

// The span is in target pixels and must lie inside both bitmaps, since nothing is checked here.
// Strides are in bytes, hence the char pointers.
void blendSpan(Bitmap& target, const Bitmap& source, int x, int y, PixelSpan span) {
  for (int row = span.top; row < span.bottom; ++row) {
    auto* out = reinterpret_cast<std::uint32_t*>(reinterpret_cast<char*>(target.pixels()) + row * target.stride());
    auto* in = reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const char*>(source.pixels()) +
                                                      (row - y) * source.stride());
    blendRow(out + span.left, in + (span.left - x), span.right - span.left);
  }
}

}  // namespace

// x and y are target pixels. An empty clip means the whole overlap; otherwise the rectangles
// should not overlap, because each is blended in turn.
void compositeOver(Bitmap& target, const Bitmap& source, int x, int y, std::span<const RectF> clip) {
  if (!target.pixels() || !source.pixels()) return;
  PixelSpan whole{std::max(x, 0), std::max(y, 0), std::min(x + source.width(), target.width()),
                  std::min(y + source.height(), target.height())};
  if (clip.empty()) {
    if (whole.left < whole.right && whole.top < whole.bottom) blendSpan(target, source, x, y, whole);
    return;
  }
  for (const RectF& part : clip) {
    // Fractional edges round outward: 10.4 to 20.2 covers pixels 10 to 20.
    PixelSpan span{std::max(whole.left, static_cast<int>(std::floor(part.x))),
                   std::max(whole.top, static_cast<int>(std::floor(part.y))),
                   std::min(whole.right, static_cast<int>(std::ceil(part.right()))),
                   std::min(whole.bottom, static_cast<int>(std::ceil(part.bottom())))};
    if (span.left < span.right && span.top < span.bottom) blendSpan(target, source, x, y, span);
  }
}
