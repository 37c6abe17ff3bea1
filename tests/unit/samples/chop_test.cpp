/*
 * Checks how one sound is cut into sixteen pad sounds: slice bounds, fades, names, and the record
 * of where each piece lies in its source. A ramp serves as the sound, so a sample's value reveals
 * the frame it was taken from.
 */
#include "samples/chop.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "samples/slicing.h"

namespace {

constexpr int kRate = 44100;

// A ramp, so every frame says where it came from.
PadSample rampSound(std::size_t frames) {
  PadSample sample;
  for (std::size_t i = 0; i < frames; ++i) {
    sample.left.push_back(static_cast<float>(i) / static_cast<float>(frames));
    // The right channel is the negative of the left, so swapped channels would show.
    sample.right.push_back(-static_cast<float>(i) / static_cast<float>(frames));
  }
  sample.sampleRate = kRate;
  sample.name = "Break Loop Long.wav";
  sample.sourcePath = "/samples/Break Loop Long.wav";
  sample.sectionStart = 2.0f;
  // The same place as sectionStart, in frames: 2 seconds at 44100.
  sample.origin.sectionFrame = 2 * kRate;
  return sample;
}

TEST(Chop, EachPadGetsItsSliceWithFadesAndItsPlaceInTheFile) {
  // 75587 isn't a multiple of 16, so the slices can't all be equally long.
  PadSample source = rampSound(75587);
  makeEqualSlices(source);
  auto plan = std::make_unique<ChopPlan>();
  ASSERT_TRUE(planChop(source, *plan));
  for (int pad = 0; pad < kPadCount; ++pad) {
    SCOPED_TRACE(pad);
    const PadSample& sound = plan->sounds[pad];
    const SliceRange slice = source.slices[pad];
    const std::uint32_t length = slice.end - slice.start;
    ASSERT_EQ(sound.left.size(), length);
    EXPECT_EQ(sound.left.front(), 0.0f);
    EXPECT_EQ(sound.left.back(), 0.0f);
    // 2 ms fades: frame j of each end at j / 88.
    EXPECT_FLOAT_EQ(sound.left[44], source.left[slice.start + 44] * 0.5f);
    EXPECT_FLOAT_EQ(sound.right[length - 1 - 44], source.right[slice.end - 1 - 44] * 0.5f);
    // Frame 100 lies past the 88 fade frames, so it must be unchanged.
    EXPECT_EQ(sound.left[100], source.left[slice.start + 100]);
    EXPECT_EQ(sound.pristineLeft, sound.left);
    EXPECT_EQ(sound.sliceCount, 0);
    EXPECT_FALSE(sound.isLoop);
    EXPECT_EQ(sound.sourcePath, source.sourcePath);
    EXPECT_FLOAT_EQ(sound.sectionStart, 2.0f + static_cast<float>(slice.start) / kRate);
    EXPECT_EQ(sound.origin.sectionFrame, 2u * kRate);
    EXPECT_EQ(sound.origin.cut.start, slice.start);
    EXPECT_EQ(sound.origin.cut.end, slice.end);
    EXPECT_EQ(sound.origin.fadeFrames, 88u);
    EXPECT_FLOAT_EQ(plan->sliceSeconds[pad], static_cast<float>(length) / kRate);
  }
  EXPECT_EQ(plan->sounds[0].name, "01_Break Loop");
  EXPECT_EQ(plan->sounds[15].name, "16_Break Loop");
}

TEST(Chop, ASliceOfASliceIsCutFromTheSameSection) {
  PadSample source = rampSound(20000);
  // The source is itself a piece, frames 30000 to 50000 of its section. Its first slice of 1250
  // frames must be recorded as 30000 to 31250, not as 0 to 1250.
  source.origin.cut = {30000, 50000};
  auto plan = std::make_unique<ChopPlan>();
  ASSERT_TRUE(planChop(source, *plan));
  const SliceRange first = plan->sounds[0].origin.cut;
  EXPECT_EQ(first.start, 30000u);
  EXPECT_EQ(first.end, 30000u + static_cast<std::uint32_t>(plan->sounds[0].left.size()));
}

TEST(Chop, ShortMaterialIsCutInSixteenEqualParts) {
  // Under 1.2 s and without slices of its own: sixteen equal parts.
  PadSample source = rampSound(16000);
  auto plan = std::make_unique<ChopPlan>();
  ASSERT_TRUE(planChop(source, *plan));
  for (int pad = 0; pad < 15; ++pad) EXPECT_EQ(plan->sounds[pad].left.size(), 1000u);
  EXPECT_EQ(plan->sounds[0].origin.fadeFrames, 88u);
  // Tiny slices fade over a quarter of their length.
  PadSample tiny = rampSound(160);
  ASSERT_TRUE(planChop(tiny, *plan));
  // 160 frames make slices of 10, and a quarter of that is 2 whole frames. For 1000 frames a
  // quarter would be 250, so the 88 of 2 ms hold.
  EXPECT_EQ(plan->sounds[3].origin.fadeFrames, 2u);
}

TEST(Chop, FewerThanSixteenFramesAreNotChopped) {
  auto plan = std::make_unique<ChopPlan>();
  plan->sounds[0].name = "kept";
  // Fifteen frames can't give each pad one, and the refusal leaves the caller's plan as it was.
  EXPECT_FALSE(planChop(rampSound(15), *plan));
  EXPECT_EQ(plan->sounds[0].name, "kept");
}

TEST(Chop, SliceNames) {
  // The number counts from 1 in two digits. The name loses what follows its last dot and is cut to
  // ten characters; if nothing remains, "Slice" is used.
  EXPECT_EQ(chopSliceName(0, "LP: 140bpm Break A"), "01_LP: 140bpm");
  EXPECT_EQ(chopSliceName(15, "kick.wav"), "16_kick");
  EXPECT_EQ(chopSliceName(1, ".wav"), "02_Slice");
  EXPECT_EQ(chopSliceName(2, "a.b.c"), "03_a.b");
}

}  // namespace
