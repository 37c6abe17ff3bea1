// Pictures: drawn once per key and phase, composited as drawing in place would, and held to a budget.
#include "editor/picture_cache.h"

#include <gtest/gtest.h>

#include <vector>

#include "editor/graphics_startup.h"

namespace {

// Calls drawPicture with painters that count their runs, so a picture served from the cache shows
// as a counter that stands still. One test compares the cached result with drawing straight onto
// the canvas, the other floods the cache to force evictions. Graphics must be started before any
// bitmap is made.
class Pictures : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(startGraphics()); }
  void TearDown() override {
    // Done while graphics still runs; the cache is a member and is destroyed only after TearDown.
    clearPictureCache(cache);
    stopGraphics();
  }

  int painted = 0;
  PictureCache cache;
};

void paintSquare(Graphics& graphics, const RectF& box, Argb colour) {
  SolidBrush brush(colour);
  graphics.fillRectangle(brush, box);
}

TEST_F(Pictures, APictureIsPaintedOnceAndCompositesAsDrawingInPlace) {
  std::vector<std::uint32_t> direct(64 * 64, 0xFF102030u), cached = direct;
  // The fractional corner gives partly covered edges and the colour is half transparent, so
  // blending is tested as well as copying.
  RectF box{10.25f, 7.5f, 20, 12};
  {
    Bitmap target(64, 64, 4 * 64, direct.data());
    Graphics graphics(target);
    paintSquare(graphics, box, 0x80E0C040);
  }
  Bitmap target(64, 64, 4 * 64, cached.data());
  Graphics graphics(target);
  PictureKey key("square");
  key << 0x80E0C040u;
  // The first round paints and stores the picture, the second only composites it.
  for (int i = 0; i < 2; ++i)
    drawPicture(graphics, cache, key, box, [&](Graphics& picture) {
      ++painted;
      paintSquare(picture, box, 0x80E0C040);
    });
  EXPECT_EQ(painted, 1);
  EXPECT_EQ(cache.hits, 1);
  // Two translucent squares have piled up by now, so the background is restored. The next draw is
  // a hit whose painter draws nothing, and the pixels compared below can only come from the cache.
  std::fill(cached.begin(), cached.end(), 0xFF102030u);
  drawPicture(graphics, cache, key, box, [&](Graphics&) { ++painted; });
  EXPECT_EQ(painted, 1);
  int largest = 0;
  for (std::size_t i = 0; i < direct.size(); ++i)
    for (int shift : {0, 8, 16}) {
      int d = static_cast<int>((direct[i] >> shift) & 0xFF) - static_cast<int>((cached[i] >> shift) & 0xFF);
      largest = std::max(largest, d < 0 ? -d : d);
    }
  EXPECT_LE(largest, 1) << "premultiplied over, rounded";
  // Another quarter-pixel phase is another picture.
  drawPicture(graphics, cache, key, {box.x + 0.5f, box.y, box.w, box.h}, [&](Graphics&) { ++painted; });
  EXPECT_EQ(painted, 2);
}

TEST_F(Pictures, TheCacheKeepsToItsBudgetAndKeepsWhatIsInUse) {
  std::vector<std::uint32_t> pixels(100 * 100, 0);
  Bitmap target(100, 100, 400, pixels.data());
  Graphics graphics(target);
  RectF large{0, 0, 1000, 1000};  // a million pixels a picture
  PictureKey kept("kept");
  for (int i = 0; i < 40; ++i) {
    PictureKey key("large");
    key << i;
    drawPicture(graphics, cache, key, large, [](Graphics&) {});
    // Drawn after each large picture, so it is always among the latest used.
    drawPicture(graphics, cache, kept, {0, 0, 10, 10}, [&](Graphics&) { ++painted; });
    ASSERT_LE(cache.pixels, kPictureBudget);
  }
  EXPECT_EQ(painted, 1) << "the picture drawn every time survives every eviction";
  // Without evictions there would be 41 entries, the forty large ones and the kept one.
  EXPECT_LT(cache.entries.size(), 40u);
}

}  // namespace
