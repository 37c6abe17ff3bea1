/*
 * Compares oscillatorSine with std::sin over the phases a pad can reach and beyond. Each sample
 * goes through expectMatchesLibrary, which demands the same float and a double at most two
 * representable steps away. Huge and non-finite phases are checked apart, where the result must be
 * the library's own.
 */
#include "kits/oscillator_sine.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

namespace {

std::int64_t ulpDistance(double a, double b) {
  // Values of opposite sign count as infinitely far apart, except 0.0 and -0.0, which compare
  // equal.
  if (std::signbit(a) != std::signbit(b)) return a == b ? 0 : std::numeric_limits<std::int64_t>::max();
  // For doubles of one sign the bit patterns are ordered by magnitude, so their integer difference
  // counts the representable steps between them and cannot overflow.
  const auto x = std::bit_cast<std::int64_t>(a);
  const auto y = std::bit_cast<std::int64_t>(b);
  return x > y ? x - y : y - x;
}

void expectMatchesLibrary(double phase) {
  const double expected = std::sin(phase);
  const double actual = oscillatorSine(phase);
  ASSERT_EQ(static_cast<float>(actual), static_cast<float>(expected)) << phase;
  // Close to zero, steps are so fine that a harmless absolute error spans a vast number of them,
  // so the float comparison has to do there.
  if (std::fabs(expected) > 1e-300) {
    ASSERT_LE(ulpDistance(actual, expected), 2) << phase;
  }
}

TEST(OscillatorSine, AgreesWithTheLibraryOnThePadTones) {
  // Every fixed tone the pads play, accumulated over a 1.3 s sound as the recipes do.
  const float tones[] = {451.5f, 667.8f, 886.2f, 1184.4f, 1535.1f, 2068.5f, 520.0f, 1740.0f,
                         2640.0f, 4250.0f, 2400.0f, 210.0f * 1.55f, 46.0f, 3270.0f};
  for (float rate : {22050.0f, 44100.0f, 48000.0f, 96000.0f}) {
    for (float hz : tones) {
      // The phase is never wrapped: 4250 Hz over 1.3 s reaches about 34,700 radians, so the
      // reduction is tested far from zero.
      const double increment = 6.283185307179586 * static_cast<double>(hz) / static_cast<double>(rate);
      double phase = 0.0;
      const int frames = static_cast<int>(1.3f * rate);
      for (int i = 0; i < frames; ++i) {
        phase += increment;
        expectMatchesLibrary(phase);
      }
    }
  }
}

TEST(OscillatorSine, AgreesWithTheLibraryAcrossTheReducibleRange) {
  std::mt19937_64 generator(20240601);
  std::uniform_real_distribution<double> wide(-30000.0, 30000.0);
  std::uniform_real_distribution<double> narrow(-8.0, 8.0);
  for (int i = 0; i < 1000000; ++i) expectMatchesLibrary(wide(generator));
  for (int i = 0; i < 1000000; ++i) expectMatchesLibrary(narrow(generator));
  // Next to multiples of pi/2, where the reduction cancels most bits.
  for (int k = 1; k < 20000; ++k) {
    const double quarter = k * 1.5707963267948966;
    expectMatchesLibrary(quarter);
    expectMatchesLibrary(std::nextafter(quarter, 0.0));
    expectMatchesLibrary(std::nextafter(quarter, 1e9));
  }
  EXPECT_EQ(oscillatorSine(0.0), 0.0);
}

TEST(OscillatorSine, HandsHugeAndNonFinitePhasesToTheLibrary) {
  EXPECT_EQ(oscillatorSine(1.0e7), std::sin(1.0e7));
  EXPECT_EQ(oscillatorSine(-3.0e9), std::sin(-3.0e9));
  EXPECT_TRUE(std::isnan(oscillatorSine(std::numeric_limits<double>::quiet_NaN())));
  EXPECT_TRUE(std::isnan(oscillatorSine(std::numeric_limits<double>::infinity())));
}

}  // namespace
