/*
 * Pins the random stream behind the noise to known integers and checks their scaling to floats.
 * The caller owns each RandomStream, and every draw advances it by one.
 */
#include "kits/white_noise.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

std::vector<int> draw(RandomStream& stream, int count) {
  std::vector<int> values;
  for (int i = 0; i < count; ++i) values.push_back(nextRandom(stream));
  return values;
}

TEST(WhiteNoise, StreamStartsFromStateOneAndContinues) {
  RandomStream stream;
  // x1 = 214013 + 2531011 = 2745024, (x1 >> 16) & 0x7FFF = 41, and so on.
  EXPECT_EQ(draw(stream, 4), (std::vector<int>{41, 18467, 6334, 26500}));
  // The second call carries on where the first stopped, so drawing in batches changes nothing.
  EXPECT_EQ(draw(stream, 4), (std::vector<int>{19169, 15724, 11478, 29358}));
}

TEST(WhiteNoise, StreamsAreIndependentOfEachOther) {
  RandomStream first, second;
  draw(first, 1000);
  EXPECT_EQ(draw(second, 1), std::vector<int>{41}) << "a stream's start never depends on another's draws";
}

TEST(WhiteNoise, ScalesTheFifteenBitValueToPlusMinusOne) {
  RandomStream stream;
  // The draw 41 becomes about -0.9975; 0 would give -1 and 32767 would give 1.
  EXPECT_EQ(whiteNoise(stream), 41.0f / 32767.0f * 2.0f - 1.0f);
  EXPECT_EQ(whiteNoise(stream), 18467.0f / 32767.0f * 2.0f - 1.0f);
  EXPECT_EQ(whiteNoise(stream), 6334.0f / 32767.0f * 2.0f - 1.0f);
}

TEST(WhiteNoise, StaysWithinRangeAndCoversIt) {
  RandomStream stream;
  float lowest = 1.0f;
  float highest = -1.0f;
  for (int i = 0; i < 200000; ++i) {
    const float n = whiteNoise(stream);
    lowest = std::min(lowest, n);
    highest = std::max(highest, n);
  }
  EXPECT_GE(lowest, -1.0f);
  EXPECT_LE(highest, 1.0f);
  // Passing needs a draw of 16 or less, and the next check one equally near 32767. The fixed start
  // makes the outcome repeatable.
  EXPECT_LT(lowest, -0.999f);
  EXPECT_GT(highest, 0.999f);
}

}  // namespace
