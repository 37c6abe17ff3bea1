// The 16 ms timer with the clock passed in: what it marks for repainting, when it rests, and the autosave.
#include "editor/editor_timer.h"

#include <gtest/gtest.h>

#include <vector>

#include "host/editor_link.h"
#include "instance_fixture.h"

namespace {

class EditorTimer : public ::testing::Test {
 protected:
  void SetUp() override {
    instance.reset(createInstance(nullptr));
    ASSERT_TRUE(instance);
    linkEditor(*instance);
    instance->editor.link.saveSession = [](void* context) { ++static_cast<EditorTimer*>(context)->saves; };
    instance->editor.link.context = this;
  }

  std::vector<std::vector<int>> tick(std::uint64_t now) {
    TickRects rects;
    editorTick(instance->editor, now, rects);
    std::vector<std::vector<int>> out;
    for (int i = 0; i < rects.count; ++i)
      out.push_back({rects.rects[i].left, rects.rects[i].top, rects.rects[i].right, rects.rects[i].bottom});
    return out;
  }

  Engine& engine() { return instance->engine; }
  InstancePtr instance;
  int saves = 0;
};

using Rects = std::vector<std::vector<int>>;

TEST_F(EditorTimer, AtRestTheFifthIdleTickMarksNothingAndAHitWakesIt) {
  for (int i = 0; i < 4; ++i) tick(16 * i);  // the master meter's first state is drawn once
  EXPECT_EQ(instance->editor.idleTicks, 4);
  int frames = instance->editor.frameCounter;
  EXPECT_EQ(tick(80), Rects{});
  EXPECT_EQ(instance->editor.frameCounter, frames);
  engine().pads[5].lastHitVelocity.store(1.0f);
  // Pad 5 sits in the second column of the second row.
  EXPECT_EQ(tick(96), (Rects{{180, 636, 338, 701}}));
  EXPECT_EQ(instance->editor.idleTicks, 0);
  EXPECT_NEAR(engine().pads[5].lastHitVelocity.load(), 0.85f, 1e-6f);
}

TEST_F(EditorTimer, ThePlayheadMarksTheOldAndTheNewColumn) {
  engine().sequencer.internalPlaying.store(true);
  engine().sequencer.shownStep.store(3);
  Rects first = tick(0);
  EXPECT_EQ(first[0], (std::vector<int>{253, 159, 335, 361}));
  engine().sequencer.shownStep.store(4);
  Rects second = tick(16);
  EXPECT_EQ(Rects(second.begin(), second.begin() + 2), (Rects{{253, 159, 335, 361}, {330, 159, 412, 361}}));
  // The other views mark the whole grid; a step from the audio side is held to 0..15.
  instance->editor.view = 1;
  engine().sequencer.shownStep.store(40);
  EXPECT_EQ(tick(32)[0], (std::vector<int>{22, 159, 1258, 360}));
  EXPECT_EQ(instance->editor.lastDrawnStep, 15);
}

TEST_F(EditorTimer, MasterMetersAndTheEqGraphEveryOtherTick) {
  engine().sequencer.internalPlaying.store(true);
  engine().mix.peakLeft.store(0.5f);
  Rects first = tick(0);
  EXPECT_NE(std::find(first.begin(), first.end(), std::vector<int>{1219, 57, 1248, 113}), first.end());
  int graphs = 0;
  for (int t = 1; t <= 4; ++t) {
    Rects rects = tick(16 * t);
    graphs += static_cast<int>(std::count(rects.begin(), rects.end(), std::vector<int>{752, 398, 1257, 503}));
    EXPECT_EQ(std::count(rects.begin(), rects.end(), std::vector<int>{1219, 57, 1248, 113}), 0) << "meter unchanged";
  }
  EXPECT_EQ(graphs, 2);
  // A peak that is no number is drawn as 0, not as an index.
  engine().mix.peakLeft.store(std::numeric_limits<float>::quiet_NaN());
  tick(96);
  EXPECT_EQ(instance->editor.meterCode, 0);
}

TEST_F(EditorTimer, TheSessionIsSavedOnce1500MsAfterTheLastEdit) {
  markSessionDirty(instance->editor, 1000);
  tick(2000);
  markSessionDirty(instance->editor, 2400);  // a further edit postpones the save
  tick(3000);
  EXPECT_EQ(saves, 0);
  tick(3899);
  EXPECT_EQ(saves, 0);
  tick(3900);
  tick(6000);
  EXPECT_EQ(saves, 1);
}

TEST(ScaledRect, ZoomedRectanglesGrowToWholeWindowPixels) {
  EXPECT_EQ(scaledRect({10, 20, 30, 40}, 1.0f).right, 30);
  CanvasRect zoomed = scaledRect({1219, 57, 1248, 113}, 0.8f);
  EXPECT_EQ((std::vector<int>{zoomed.left, zoomed.top, zoomed.right, zoomed.bottom}),
            (std::vector<int>{974, 44, 1000, 92}));
}

}  // namespace
