// The panel as the image backend paints it: colours, texts, what animates, and state from outside
// (the audio thread, a chunk) held to its range before it indexes anything.
#include <functional>
#include <limits>

#include "editor_canvas.h"
#include "editor/window_dots.h"

namespace {

using PanelPaint = EditorCanvas;

// Left and top edges of the pad tiles: pad p, counted from 0, sits in column p % 4 and row p / 4,
// so pad 5 starts at 183, 639. The tests derive their sampling points from these corners.
constexpr int kPadX[4] = {26, 183, 340, 497};
constexpr int kPadY[4] = {575, 639, 703, 767};

TEST_F(PanelPaint, FreshInstanceColoursAndTexts) {
  paint();
  save("editor_panel.png");
  // Flat fills are compared exactly. Texts further down need only a minimum of inked pixels, which
  // does not tie them to the exact shape of the letters.
  EXPECT_EQ(at(1216, 23), 0x34D399u);
  EXPECT_EQ(at(1236, 23), 0xF5B848u);
  EXPECT_EQ(at(1256, 23), 0xEF6262u);
  EXPECT_EQ(at(1100, 852), 0x080A0Fu) << "footer";
  EXPECT_LE(channelDistance(at(640, 42), 0x0A0D15), 5) << "header band";
  EXPECT_GT(inkIn(264, 14, 300, 18), 150) << "kit name";
  EXPECT_GT(inkIn(51, 61, 18, 20), 20) << "groove 01";
  for (int pad = 0; pad < 16; ++pad)
    EXPECT_GT(inkIn(kPadX[pad % 4] + 10, kPadY[pad / 4] + 17, 133, 16), 40) << "name of pad " << pad + 1;
  EXPECT_GT(inkIn(680, 764, 144, 22), 60) << "output button";
  EXPECT_EQ(inkIn(300, 470, 300, 30), 0) << "the empty sample bay";
}

TEST_F(PanelPaint, PlayheadPadFlashAndBypassShow) {
  paint();
  // A copy of the resting picture to compare with. It holds raw pixels, so the top byte is masked
  // off below to match what at() returns.
  std::vector<std::uint32_t> still = pixels;
  engine().sequencer.internalPlaying.store(true);
  engine().sequencer.shownStep.store(5);
  // Index 15 is the last pad, whose tile is at kPadX[3], kPadY[3].
  editor().padMeterDisplay[15] = 0.8f;
  editor().bypassed.store(true);
  paint();
  // Grid columns are 77 pixels wide and start at 24, so step 5 is sampled at 24 + 385 + 60 = 469.
  // The same spot one column on, at 546, must not change.
  int playhead = 24 + 77 * 5 + 60;
  EXPECT_GT(channelDistance(at(playhead, 166), still[166 * kCanvasWidth + playhead] & 0xFFFFFF), 8);
  EXPECT_EQ(at(playhead + 77, 166), still[166 * kCanvasWidth + playhead + 77] & 0xFFFFFF) << "the next column";
  int flashX = kPadX[3] + 75, flashY = kPadY[3] + 3;
  EXPECT_GT(channelDistance(at(flashX, flashY), still[flashY * kCanvasWidth + flashX] & 0xFFFFFF), 60);
  EXPECT_GT(channelDistance(at(1216, 23), 0x34D399u), 60) << "the green dot dims while bypassed";
}

TEST_F(PanelPaint, TheOtherGridViewsAndTheDelayStrip) {
  editor().view = 1;
  paint();
  save("editor_all_pads.png");
  // Lane 0's kick on step 1: a block in the first row; step 2 of that row stays empty.
  EXPECT_GT(channelDistance(at(40, 167), at(120, 167)), 30);
  // The views are painted over one another in the same pixels, with no clearing in between.
  editor().view = 2;
  paint();
  save("editor_mixer.png");
  // Mixer strips share the 77 pixel pitch of the grid: the last label box starts at 24 + 1155 + 20
  // = 1199.
  for (int pad = 0; pad < 16; ++pad) EXPECT_GT(inkIn(24 + 77 * pad + 20, 166, 37, 14), 10) << "mixer label P" << pad + 1;
  editor().view = 0;
  editor().graphTab = 7;
  paint();
  save("editor_delay.png");
  EXPECT_GT(inkIn(32, 170, 60, 18), 40) << "KORVEL BBD";
  EXPECT_GT(inkIn(688, 170, 76, 18), 40) << "FDBK slider";
}

TEST_F(PanelPaint, AClippedPaintChangesOnlyItsRegion) {
  paint();
  std::vector<std::uint32_t> whole = pixels;
  // Zeroed so that a pixel painted outside the clip shows up as a value other than 0.
  std::fill(pixels.begin(), pixels.end(), 0u);
  // Given as left, top, width and height: the tile of pad 5 with a margin of 3 pixels at its left
  // and top, and the master meter. Two separate parts also check that the space between them stays
  // untouched.
  RectF parts[] = {{180, 636, 158, 65}, {1219, 57, 29, 56}};
  Region clip(parts);
  paint(&clip);
  // Every third pixel in both directions is sampled, about a ninth of the canvas.
  for (int y = 0; y < kCanvasHeight; y += 3)
    for (int x = 0; x < kCanvasWidth; x += 3) {
      // Right and bottom edges are exclusive: 180 + 158 = 338 is already outside.
      bool inside = (x >= 180 && x < 338 && y >= 636 && y < 701) || (x >= 1219 && x < 1248 && y >= 57 && y < 113);
      std::uint32_t expected = inside ? whole[y * kCanvasWidth + x] & 0xFFFFFF : 0u;
      ASSERT_EQ(at(x, y), expected) << x << ", " << y;
    }
}

// State from the audio thread or a chunk, out of range, paints as its nearest valid value.
struct OutOfRange {
  const char* what;
  // wild stores the value out of range, held the valid one it must look like.
  std::function<void(EditorState&, Engine&)> wild, held;
};

TEST_F(PanelPaint, IndexesFromOutsideAreHeldToTheirRange) {
  // The step row starts the transport on both sides, so its two pictures can differ by the step
  // alone.
  const OutOfRange cases[] = {
      {"pattern", [](EditorState&, Engine& e) { e.sequencer.currentPattern.store(99); },
       [](EditorState&, Engine& e) { e.sequencer.currentPattern.store(63); }},
      {"bar", [](EditorState&, Engine& e) { e.patterns[0].currentBar.store(-3); },
       [](EditorState&, Engine& e) { e.patterns[0].currentBar.store(0); }},
      {"pad", [](EditorState&, Engine& e) { e.sequencer.selectedPad.store(40); },
       [](EditorState&, Engine& e) { e.sequencer.selectedPad.store(15); }},
      {"step", [](EditorState&, Engine& e) { e.sequencer.internalPlaying.store(true); e.sequencer.shownStep.store(-9); },
       [](EditorState&, Engine& e) { e.sequencer.internalPlaying.store(true); e.sequencer.shownStep.store(0); }},
      {"shown bar", [](EditorState&, Engine& e) { e.sequencer.shownBar.store(31); },
       [](EditorState&, Engine& e) { e.sequencer.shownBar.store(7); }},
      {"bus", [](EditorState&, Engine& e) { e.pads[0].bus.store(70); }, [](EditorState&, Engine& e) { e.pads[0].bus.store(15); }},
      {"groove page", [](EditorState& s, Engine&) { s.groovePage = 12; }, [](EditorState& s, Engine&) { s.groovePage = 5; }},
      {"graph tab", [](EditorState& s, Engine&) { s.graphTab = 30; }, [](EditorState& s, Engine&) { s.graphTab = 7; }},
      {"peak", [](EditorState&, Engine& e) { e.mix.peakLeft.store(std::numeric_limits<float>::quiet_NaN()); }, [](EditorState&, Engine& e) { e.mix.peakLeft.store(0); }},
      {"ratchet", [](EditorState&, Engine& e) { e.patterns[0].lanes[0].bars[0].steps[0].ratchet.store(99); },
       [](EditorState&, Engine& e) { e.patterns[0].lanes[0].bars[0].steps[0].ratchet.store(8); }},
  };
  for (const OutOfRange& row : cases) {
    SCOPED_TRACE(row.what);
    // Both sides start from a new instance, so neither an earlier row nor the animation state of
    // the first paint can cause a difference.
    freshInstance();
    row.held(editor(), engine());
    paint();
    std::vector<std::uint32_t> held = pixels;
    freshInstance();
    row.wild(editor(), engine());
    paint();
    // Compares the whole picture, so a wrong index shows wherever it has an effect: pattern 99
    // must match pattern 63 in every pixel.
    EXPECT_TRUE(held == pixels);
  }
}

TEST(WindowDots, HitTestAndZoom) {
  // The points probe the edges of the hit boxes. The zoom dot at 1236, 23 accepts 8.5 across and
  // 10 down together, a corner that a circle of radius 10 would miss. 11 down is outside, and so
  // is 1226, halfway between two dots.
  EXPECT_EQ(windowDotAt(1216, 23), kDotBypass);
  EXPECT_EQ(windowDotAt(1244.5f, 33), kDotZoom);
  EXPECT_EQ(windowDotAt(1256, 34), kDotNone);
  EXPECT_EQ(windowDotAt(1226, 23), kDotNone);
  EditorState editor;
  // The first toggle goes to 0.8, as 1280 x 0.8 = 1024 and 860 x 0.8 = 688; the second must return
  // to a scale of exactly 1.
  toggleZoom(editor);
  EXPECT_EQ((std::vector<int>{editor.editorRect.right, editor.editorRect.bottom}), (std::vector<int>{1024, 688}));
  toggleZoom(editor);
  EXPECT_EQ((std::vector<int>{editor.editorRect.right, editor.editorRect.bottom}), (std::vector<int>{1280, 860}));
  EXPECT_EQ(editor.scale, 1.0f);
}

}  // namespace
