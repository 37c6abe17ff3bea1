#include "engine/delay/delay_saturation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "delay_test_rig.h"
#include "engine/master/tanh_saturators.h"

namespace {

TEST(DelaySaturation, KeptAntiderivativeIsBitIdenticalToAdaaTanh) {
  // Noise, slow ramps (the midpoint branch), a drive change and non-finite inputs.
  std::vector<float> input;
  unsigned seed = 9;
  for (int n = 0; n < 4000; ++n) input.push_back(2.0f * rigNoise(seed));
  for (int n = 0; n < 500; ++n) input.push_back(0.3f + 0.00002f * static_cast<float>(n));
  input.push_back(std::nanf(""));
  for (int n = 0; n < 500; ++n) input.push_back(rigNoise(seed));
  input.push_back(INFINITY);
  for (int n = 0; n < 500; ++n) input.push_back(0.0f);

  for (float k : {0.55f, 1.128f, 0.01f}) {
    AdaaTanh kept;
    float plain = 0.0f;
    int mismatches = 0;
    for (size_t n = 0; n < input.size(); ++n) {
      const float drive = n > 3000 && n < 3500 ? k * 1.5f : k;
      const float a = adaaTanhStep(input[n], kept, drive);
      const float b = adaaTanh(input[n], plain, drive);
      if (a != b) ++mismatches;
    }
    EXPECT_EQ(mismatches, 0) << "k " << k;
  }
}

TEST(DelaySaturation, BiasedSatRestsAtZeroFromTheFirstSample) {
  // Without priming, the first silent sample would step from 0 to the bias and click by about -bias/2.
  const struct {
    float k, bias;
  } cases[] = {{1.25f + 0.65f * 0.12f, 0.045f}, {1.0f + 1.15f * 0.12f, 0.06f * 0.12f}, {1.2f, 0.04f}, {0.01f, 0.28f}};
  for (const auto& c : cases) {
    BiasedSat sat;
    bool silent = true;
    for (int n = 0; n < 100; ++n) silent = silent && biasedSat(0.0f, sat, c.k, c.bias) == 0.0f;
    EXPECT_TRUE(silent) << "k " << c.k << " bias " << c.bias;
    // The curve is asymmetric: the bias pushes positive peaks harder than negative ones.
    BiasedSat up, down;
    float yUp = 0.0f, yDown = 0.0f;
    for (int n = 0; n < 4; ++n) {
      yUp = biasedSat(0.8f, up, c.k, c.bias);
      yDown = biasedSat(-0.8f, down, c.k, c.bias);
    }
    if (c.k > 0.5f) {
      EXPECT_LT(std::fabs(yUp), std::fabs(yDown)) << "k " << c.k;
    }
  }
}

}  // namespace
