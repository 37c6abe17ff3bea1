#include "kits/white_noise.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Runs on a fresh thread, whose stream starts from state 1.
template <typename Draw>
auto onFreshThread(Draw draw) {
  decltype(draw()) result{};
  std::thread worker([&] { result = draw(); });
  worker.join();
  return result;
}

std::vector<int> firstValues(int count) {
  std::vector<int> values;
  for (int i = 0; i < count; ++i) values.push_back(nextRandom());
  return values;
}

TEST(WhiteNoise, StreamStartsFromStateOne) {
  // x1 = 214013 + 2531011 = 2745024, (x1 >> 16) & 0x7FFF = 41, and so on.
  const std::vector<int> expected = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
  EXPECT_EQ(onFreshThread([] { return firstValues(8); }), expected);
}

TEST(WhiteNoise, ScalesTheFifteenBitValueToPlusMinusOne) {
  const std::vector<float> noise = onFreshThread([] {
    std::vector<float> values;
    for (int i = 0; i < 3; ++i) values.push_back(whiteNoise());
    return values;
  });
  EXPECT_EQ(noise[0], 41.0f / 32767.0f * 2.0f - 1.0f);
  EXPECT_EQ(noise[1], 18467.0f / 32767.0f * 2.0f - 1.0f);
  EXPECT_EQ(noise[2], 6334.0f / 32767.0f * 2.0f - 1.0f);
}

TEST(WhiteNoise, StaysWithinRangeAndCoversIt) {
  const auto [low, high] = onFreshThread([] {
    float lowest = 1.0f;
    float highest = -1.0f;
    for (int i = 0; i < 200000; ++i) {
      const float n = whiteNoise();
      lowest = std::min(lowest, n);
      highest = std::max(highest, n);
    }
    return std::pair<float, float>(lowest, highest);
  });
  EXPECT_GE(low, -1.0f);
  EXPECT_LE(high, 1.0f);
  EXPECT_LT(low, -0.999f);
  EXPECT_GT(high, 0.999f);
}

TEST(WhiteNoiseConcurrency, EachThreadOwnsItsStream) {
  std::vector<int> a;
  std::vector<int> b;
  std::thread first([&] { a = firstValues(1000); });
  std::thread second([&] { b = firstValues(1000); });
  first.join();
  second.join();
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.front(), 41);
}

TEST(WhiteNoise, SuccessiveDrawsOnOneThreadContinueTheStream) {
  const auto [first, second] = onFreshThread([] {
    std::vector<int> one = firstValues(4);
    std::vector<int> two = firstValues(4);
    return std::pair<std::vector<int>, std::vector<int>>(one, two);
  });
  EXPECT_NE(first, second);
  EXPECT_EQ(second.front(), 19169);
}

}  // namespace
