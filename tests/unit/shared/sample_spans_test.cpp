/*
 * Checks functions that add, scale, measure and classify runs of float samples. Each test runs
 * once for every length listed at the end, and the ones that look for a special sample put it at
 * each index in turn, so that it falls both in the four-sample steps and in the tail. The
 * arithmetic is compared bit for bit with a plain loop.
 */
#include "shared/sample_spans.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// For the lengths used here no sample is zero, and none exceeds the scale in magnitude; the tests
// below rely on both.
std::vector<float> ramp(int frames, float scale) {
  std::vector<float> x(static_cast<std::size_t>(frames));
  for (int i = 0; i < frames; ++i) x[static_cast<std::size_t>(i)] = scale * static_cast<float>(std::sin(0.7 * i + 0.3));
  return x;
}

bool sameBits(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

// Lengths around the four-sample step, so that every loop's tail runs.
class SampleSpans : public ::testing::TestWithParam<int> {};

TEST_P(SampleSpans, ArithmeticRoundsAsTheScalarLoop) {
  const int frames = GetParam();
  const std::vector<float> from = ramp(frames, 0.9f), gains = ramp(frames, 1.7f);
  std::vector<float> added = ramp(frames, 0.3f), scaledAdd = added, scaled = added;
  // Copied before the calls, because the functions write their results over the first buffer.
  std::vector<float> expected = added, expectedScaledAdd = added, expectedScaled = added;
  addSpan(added.data(), from.data(), frames);
  addScaledSpan(scaledAdd.data(), from.data(), 0.35f, frames);
  scaleSpan(scaled.data(), gains.data(), frames);
  int differing = 0;
  for (std::size_t i = 0; i < added.size(); ++i) {
    differing += !sameBits(added[i], expected[i] + from[i]);
    // Product and sum are rounded separately here. A fused multiply-add rounds once and can differ
    // in the last bit.
    differing += !sameBits(scaledAdd[i], expectedScaledAdd[i] + from[i] * 0.35f);
    differing += !sameBits(scaled[i], expectedScaled[i] * gains[i]);
  }
  EXPECT_EQ(differing, 0);
}

TEST_P(SampleSpans, PeakIgnoresNaNAndFindsTheLoudestAnywhere) {
  const int frames = GetParam();
  for (int loudest = 0; loudest < frames; ++loudest) {
    std::vector<float> x = ramp(frames, 0.5f);
    // Negative, so the peak has to come from the magnitude; the rest of the ramp stays within 0.5.
    x[static_cast<std::size_t>(loudest)] = -0.75f;
    // The NaN follows the loudest sample, wrapping to index 0 at the end. With one frame both
    // share index 0, so the sample is assigned to itself and -0.75 survives.
    x[static_cast<std::size_t>((loudest + 1) % frames)] = frames > 1 ? kNaN : x[0];
    EXPECT_EQ(peakOfSpan(x.data(), frames, 0.1f), 0.75f) << loudest;
    // The last argument is a lower bound for the result: 2.0 beats the 0.75 in the buffer.
    EXPECT_EQ(peakOfSpan(x.data(), frames, 2.0f), 2.0f) << loudest;
  }
}

TEST_P(SampleSpans, FaultsAndSilenceAreFoundAnywhere) {
  const int frames = GetParam();
  const std::vector<float> clean = ramp(frames, 0.5f);
  EXPECT_FALSE(spanHasNonFiniteOrNegativeZero(clean.data(), frames));
  EXPECT_FALSE(spanIsSilent(clean.data(), frames));
  for (int at = 0; at < frames; ++at) {
    for (const float fault : {kNaN, std::numeric_limits<float>::infinity(), -0.0f}) {
      std::vector<float> x = clean;
      x[static_cast<std::size_t>(at)] = fault;
      EXPECT_TRUE(spanHasNonFiniteOrNegativeZero(x.data(), frames)) << at;
    }
    // Silence with a fault in it is still silence; one audible sample is not.
    std::vector<float> quiet(static_cast<std::size_t>(frames), 0.0f);
    quiet[static_cast<std::size_t>(at)] = at % 2 ? kNaN : -0.0f;
    EXPECT_TRUE(spanIsSilent(quiet.data(), frames)) << at;
    // Silence has no audibility threshold: 1e-30 is tiny but not zero, and that is enough.
    quiet[static_cast<std::size_t>(at)] = 1e-30f;
    EXPECT_FALSE(spanIsSilent(quiet.data(), frames)) << at;
  }
}

TEST_P(SampleSpans, NonZeroWithinRefusesAZeroALargeValueOrAFaultAnywhere) {
  const int frames = GetParam();
  const std::vector<float> clean = ramp(frames, 0.5f);
  EXPECT_TRUE(spanIsNonZeroWithin(clean.data(), frames, 0.5f));
  // The smallest sample, 0.5 x sin(3.1) = 0.02 at index 4, is already above 0.01.
  EXPECT_FALSE(spanIsNonZeroWithin(clean.data(), frames, 0.01f));
  for (int at = 0; at < frames; ++at)
    for (const float refused : {0.0f, -0.0f, 0.6f, -0.6f, kNaN, -std::numeric_limits<float>::infinity()}) {
      std::vector<float> x = clean;
      x[static_cast<std::size_t>(at)] = refused;
      // Comparisons with NaN are false, so a check that only looks for values above the limit
      // would let it through.
      EXPECT_FALSE(spanIsNonZeroWithin(x.data(), frames, 0.5f)) << at << " " << refused;
    }
}

// 1 and 3 run only the tail, 4 and 8 only whole steps of four, 7 and 13 both.
INSTANTIATE_TEST_SUITE_P(Lengths, SampleSpans, ::testing::Values(1, 3, 4, 7, 8, 13));

}  // namespace
