#include "samples/slicing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr int kRate = 44100;

PadSample soundOf(std::vector<float> frames, int rate = kRate) {
  PadSample sample;
  sample.right = frames;
  sample.left = std::move(frames);
  sample.sampleRate = rate;
  return sample;
}

// Bursts of a decaying 1 kHz sine that rise from zero at the given frames, silence elsewhere.
PadSample hits(std::size_t frames, const std::vector<std::size_t>& starts) {
  std::vector<float> audio(frames, 0.0f);
  for (std::size_t start : starts)
    for (std::size_t i = 0; i < 4410 && start + i < frames; ++i) {
      const double t = static_cast<double>(i) / kRate;
      audio[start + i] = static_cast<float>(std::sin(2.0 * std::numbers::pi * 1000.0 * t) * std::exp(-30.0 * t));
    }
  return soundOf(std::move(audio));
}

void expectContiguous(const PadSample& sample, std::uint32_t frames) {
  ASSERT_EQ(sample.sliceCount, 16);
  EXPECT_EQ(sample.slices[0].start, 0u);
  for (int k = 0; k < 15; ++k) EXPECT_EQ(sample.slices[k].end, sample.slices[k + 1].start) << k;
  EXPECT_EQ(sample.slices[15].end, frames);
}

TEST(Slicing, EqualSlicesGiveTheRemainderToTheLast) {
  PadSample sample = soundOf(std::vector<float>(1000, 0.5f));
  makeEqualSlices(sample);
  expectContiguous(sample, 1000);
  for (int k = 0; k < 15; ++k) EXPECT_EQ(sample.slices[k].end - sample.slices[k].start, 62u);
  EXPECT_EQ(sample.slices[15].end - sample.slices[15].start, 70u);
  PadSample empty = soundOf({});
  empty.sliceCount = 3;
  makeEqualSlices(empty);
  EXPECT_EQ(empty.sliceCount, 0);
}

TEST(Slicing, SnappingFindsTheNearestUpwardCrossingOrTheQuietestFrame) {
  // Upward crossings (a value at or below zero, then above) at frames 5 and 15.
  std::vector<float> audio(40, 0.5f);
  for (int i = 0; i < 5; ++i) audio[static_cast<std::size_t>(i)] = -0.5f;
  for (int i = 10; i < 15; ++i) audio[static_cast<std::size_t>(i)] = -0.25f;
  audio[30] = 0.1f;
  audio[33] = 0.05f;
  const PadSample sample = soundOf(audio);
  struct Case {
    std::uint32_t position, window, expected;
  };
  const Case cases[] = {
      {7, 5, 5},     // the nearest crossing
      {10, 5, 5},    // 5 and 15 equally near: the earlier
      {12, 5, 15},
      {32, 3, 33},   // no crossing in [29, 35): the quietest frame there
      {32, 0, 32},   // an empty range: the position itself
      {2, 1, 1},     // the range starts at frame 1 when the window reaches back past it
      {40, 5, 39},   // a position beyond the end: the last frame
  };
  for (const Case& c : cases) EXPECT_EQ(snapToZeroCrossing(sample, c.position, c.window), c.expected) << c.position;
  EXPECT_EQ(snapToZeroCrossing(soundOf({0.1f, 0.2f, 0.3f}), 1, 5), 2u);
  EXPECT_EQ(snapToZeroCrossing(soundOf({}), 0, 5), 0u);
}

TEST(Slicing, AttacksStartSlicesAndTheWidestGapsAreHalved) {
  // Two seconds, eight hits 0.25 s apart: block 0 and the seven later hits (blocks of 441 frames,
  // 25 apart), then midpoints, the first of the widest gaps first, until there are sixteen.
  std::vector<std::size_t> starts;
  for (std::size_t k = 0; k < 8; ++k) starts.push_back(k * 11025);
  PadSample sample = hits(2 * kRate, starts);
  detectTransients(sample);
  expectContiguous(sample, 2 * kRate);
  std::vector<std::uint32_t> found;
  for (int k = 0; k < sample.sliceCount; ++k) found.push_back(sample.slices[k].start);
  for (std::size_t k = 1; k < 8; ++k) {
    // Each hit's block start snaps to the hit's first rise.
    const auto rise = static_cast<std::uint32_t>(k * 11025 + 1);
    EXPECT_NE(std::find(found.begin(), found.end(), rise), found.end()) << k;
  }
  // The midpoints land 12 blocks after each hit, snapped within 5 ms.
  for (std::size_t k = 0; k < 8; ++k) {
    const double midpoint = (25.0 * static_cast<double>(k) + 12.0) * 441.0;
    const auto near = std::count_if(found.begin(), found.end(), [&](std::uint32_t s) { return std::fabs(s - midpoint) <= 220.0; });
    EXPECT_EQ(near, 1) << k;
  }
}

TEST(Slicing, MaterialWithoutUsableAttacksFallsBackToSixteenParts) {
  // Too short (fewer than 256 frames, fewer than 24 blocks) or silent: equal parts as they are.
  for (std::size_t frames : {200u, 1000u, 88200u}) {
    SCOPED_TRACE(frames);
    PadSample sample = soundOf(std::vector<float>(frames, 0.0f));
    PadSample equal = sample;
    detectTransients(sample);
    makeEqualSlices(equal);
    ASSERT_EQ(sample.sliceCount, 16);
    for (int k = 0; k < 16; ++k) EXPECT_EQ(sample.slices[k].start, equal.slices[k].start);
  }
  // A steady tone has no onsets: sixteen parts whose starts move to upward crossings within 5 ms.
  std::vector<float> tone(2 * kRate);
  for (std::size_t i = 0; i < tone.size(); ++i)
    tone[i] = static_cast<float>(std::sin(2.0 * std::numbers::pi * 110.0 * (static_cast<double>(i) + 0.5) / kRate));
  PadSample steady = soundOf(tone);
  detectTransients(steady);
  expectContiguous(steady, 2 * kRate);
  for (int k = 1; k < 16; ++k) {
    const std::uint32_t s = steady.slices[k].start;
    EXPECT_LE(tone[s - 1], 0.0f);
    EXPECT_GT(tone[s], 0.0f);
    EXPECT_LE(std::fabs(static_cast<double>(s) - 5512.0 * k), 220.0);
  }
}

TEST(Slicing, ARateBelow8000IsTakenAs44100) {
  PadSample sample = soundOf(std::vector<float>(10, 0.0f), 0);
  EXPECT_EQ(slicingRate(sample), 44100);
  sample.sampleRate = 8000;
  EXPECT_EQ(slicingRate(sample), 8000);
}

}  // namespace
