/*
 * Tests the fade-in and the two phase-driven oscillators that the pad sounds are built from.
 * advanceSine and advanceSquare both add an increment to the caller's SinePhase before producing a
 * value, so one object must be kept for the whole sound.
 */
#include "kits/synth_primitives.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(Env4, FadesInOverFourFrames) {
  EXPECT_EQ(env4(0), 0.0f);
  EXPECT_EQ(env4(1), 0.25f);
  EXPECT_EQ(env4(2), 0.5f);
  EXPECT_EQ(env4(3), 0.75f);
  EXPECT_EQ(env4(4), 1.0f);
  EXPECT_EQ(env4(100000), 1.0f);
}

TEST(SinePhase, FirstFrameAlreadyCarriesOneIncrement) {
  SinePhase oscillator;
  const float first = advanceSine(oscillator, 1000.0f, 44100.0f);
  const double increment = kTwoPi * 1000.0 / 44100.0;
  EXPECT_EQ(oscillator.phase, increment);
  EXPECT_EQ(first, static_cast<float>(std::sin(increment)));
}

TEST(SinePhase, AccumulatesInDoublePrecision) {
  // A float accumulator would drift by many degrees over ten seconds of 4250 Hz.
  SinePhase oscillator;
  const double increment = kTwoPi * 4250.0 / 44100.0;
  double expected = 0.0;
  for (int i = 0; i < 441000; ++i) {
    advanceSine(oscillator, 4250.0f, 44100.0f);
    expected += increment;
  }
  // The sums are equal to the last bit because both make the same additions in the same order,
  // without wrapping.
  EXPECT_EQ(oscillator.phase, expected);
}

TEST(SquarePhase, WrapsAtTwoPiAndIsHighInTheFirstHalf) {
  // 1000 Hz at 44100 Hz: frames 1..22 lie below pi, 23..44 above, frame 45 has wrapped.
  SinePhase oscillator;
  for (int frame = 1; frame <= 50; ++frame) {
    const float value = advanceSquare(oscillator, phaseIncrement(1000.0f, 44100.0f));
    const bool high = frame <= 22 || frame >= 45;
    EXPECT_EQ(value, high ? 1.0f : -1.0f) << frame;
    // Unlike the sine, the square wraps on every call, so the phase it leaves behind is below a
    // full turn.
    EXPECT_LT(oscillator.phase, kTwoPi);
  }
}

}  // namespace
