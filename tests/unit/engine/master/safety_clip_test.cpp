/*
 * Tests the safety clipper one sample at a time and over stereo spans. The single-sample tests
 * hold its settled curve, its ceiling, its transparency at low level and its recovery from faults
 * to closed formulas, and the polynomial form is measured against long double integrals. The span
 * tests then take the single-sample function as their reference and require the same bits for
 * output and state. Because the clipper remembers its previous input, each course has to be fed in
 * order with one state per channel.
 */
#include "engine/master/safety_clip.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "sample_noise.h"

namespace {

// The first call still averages over the jump from 0 to x. From the second on, the state equals x
// and the output is the static curve's value.
float settle(float x) {
  float state = 0.0f;
  float y = 0.0f;
  for (int i = 0; i < 8; ++i) y = safetyClip(x, state);
  return y;
}

// The rounded literals guard against a changed ceiling, which a formula sharing the constant might
// hide; the tighter check then follows the formula itself.
TEST(SafetyClip, ConstantInputSettlesToTheSoftCeiling) {
  struct Case {
    float input, expected;
  };
  for (const Case c : {Case{2.0f, 0.9516f}, Case{5.0f, 0.9849f}, Case{0.1f, 0.0997f}, Case{-2.0f, -0.9516f}}) {
    const float y = settle(c.input);
    EXPECT_NEAR(y, c.expected, 5e-5) << c.input;
    EXPECT_NEAR(y, 0.985 * std::tanh(c.input / 0.985), 1e-6) << c.input;
  }
}

// Inputs swing up to 21 with large jumps, and the extreme values each start from a cleared state.
// The lower bound matters as well: a clipper that returned silence would pass the first check
// alone.
TEST(SafetyClip, NeverExceedsTheCeiling) {
  float state = 0.0f;
  float loudest = 0.0f;
  for (int n = 0; n < 20000; ++n) {
    const float x = static_cast<float>((n % 7 + 1) * 3.0 * std::sin(n * 0.37));
    loudest = std::max(loudest, std::fabs(safetyClip(x, state)));
  }
  for (const float x : {1e30f, -1e30f, 3e38f, -3e38f, 40.0f}) loudest = std::max(loudest, std::fabs(settle(x)));
  EXPECT_LE(loudest, 0.985);
  EXPECT_GT(loudest, 0.984);
}

// At 0.01 the curve departs from a straight line by about x^3 / (3 * 0.985^2), or 3.4e-7, which
// fits the tolerance.
TEST(SafetyClip, QuietSignalsPassNearlyUnchanged) {
  float state = 0.0f;
  for (int n = 0; n < 1000; ++n) {
    const float x = static_cast<float>(0.01 * std::sin(n * 0.11));
    EXPECT_NEAR(safetyClip(x, state), x, 1e-6);
  }
}

// The polynomial forms against the exact quotient of the integrals in extended precision, and
// against the exact deviation itself where the step is 0: across their reaches, at steps from
// long to none, near silence and at each reach's edge.
TEST(SafetyClip, ThePolynomialFormGivesTheExactDeviation) {
  const long double c = kSafetyCeiling;
  const auto integral = [c](long double u) {
    const long double a = std::fabs(u / c);
    return c * c * (a + std::log1p(std::exp(-2.0L * a)) - 0.693147180559945309417232121458L) - u * u / 2.0L;
  };
  double worst = 0.0;
  for (const double x : {0.0, 1e-6, 0.003, -0.05, 0.2, -0.37, 0.599, 0.61, 0.85, -1.02, 1.2, -1.249}) {
    for (const double step : {0.0, 0.001, -0.004, 0.03, -0.2, 0.5, -1.1}) {
      const double p = x + step;
      // The polynomial is only an approximation within its reach, so pairs with either end outside
      // it are left out.
      if (!withinSafetyReach(safetyClipNear.reach, x, p)) continue;
      // With no step the quotient would be 0 / 0, so the deviation at x itself is used.
      const long double exact = step == 0.0 ? c * std::tanh(x / c) - x
                                            : (integral(x) - integral(p)) / (static_cast<long double>(x) - p);
      const double near = safetyClipDeviationPolynomial(x, p);
      worst = std::max(worst, static_cast<double>(std::fabs(near - exact)));
    }
  }
  EXPECT_LT(worst, 1e-13);
}

// A bad input must clear the state, while a bad state must act as 0 and then be replaced by the
// new input.
TEST(SafetyClip, NonFiniteInputOrStateIsSilencedAndCleared) {
  float state = 0.5f;
  EXPECT_EQ(safetyClip(std::numeric_limits<float>::quiet_NaN(), state), 0.0f);
  EXPECT_EQ(state, 0.0f);
  state = std::numeric_limits<float>::infinity();
  float clean = 0.0f;
  EXPECT_EQ(safetyClip(0.3f, state), safetyClip(0.3f, clean));
  EXPECT_EQ(state, 0.3f);
}

// A channel that moves through every form the clipper takes: loud noise (quotients), a slow
// swell, two held values and a fade in from silence (midpoints), silence with a -0 in it, values
// beyond the series, and faults. `shift` moves the passages, so that two channels take different
// forms in the same sample.
std::vector<float> clipperCourse(unsigned seed, int shift) {
  // The passages overwrite noise, which remains before, between and after them. The last write is
  // at 3200 + shift, so shift has to stay below 1400.
  std::vector<float> x = sampleNoise(4600, seed, 3.0f);
  // The swell moves by at most 0.2 * 4e-5 = 8e-6 per sample, under the 0.00001 step at which the
  // plain formula turns to the midpoint.
  for (int i = 600; i < 1400; ++i) x[i + shift] = static_cast<float>(0.5 + 0.2 * std::sin(i * 4e-5));
  for (int i = 1400; i < 1500; ++i) x[i + shift] = x[1399 + shift];
  for (int i = 1500; i < 1700; ++i) x[i + shift] = 0.25f;
  for (int i = 1700; i < 2300; ++i) x[i + shift] = 0.0f;
  x[1900 + shift] = -0.0f;
  for (int i = 2300; i < 2600; ++i) x[i + shift] = static_cast<float>(i - 2300) * 3e-6f;
  x[2800 + shift] = 40.0f;
  x[2801 + shift] = 1e30f;
  x[3000 + shift] = std::numeric_limits<float>::quiet_NaN();
  x[3200 + shift] = std::numeric_limits<float>::infinity();
  return x;
}

// The two channels take the same forms together (shift 0), or different ones.
class SafetyClipSpan : public ::testing::TestWithParam<int> {};

// Comparing bits tells -0 from 0, which == would not. Both states are compared after each span
// too, so an error in what is carried over shows at the boundary where it arises.
TEST_P(SafetyClipSpan, ClipsAsSampleBySampleOverAnySpans) {
  const std::vector<float> left = clipperCourse(3u, 0), right = clipperCourse(11u, GetParam());
  std::vector<float> spanL(left.size()), spanR(right.size());
  SafetyClipPair pair;
  float stateL = 0.0f, stateR = 0.0f;
  int differing = 0;
  std::size_t first = 0;
  // Lengths run 1, 8, 15 and so on to 99, then wrap to 9, staying between 7 and 103 after the
  // first. Span boundaries so fall at many different places in the course.
  for (int length = 1; first < left.size(); length = length % 97 + 7) {
    const std::size_t frames = std::min<std::size_t>(static_cast<std::size_t>(length), left.size() - first);
    safetyClipSpan(pair, &left[first], &right[first], &spanL[first], &spanR[first], static_cast<int>(frames));
    for (std::size_t i = first; i < first + frames; ++i) {
      differing += std::bit_cast<std::uint32_t>(safetyClip(left[i], stateL)) != std::bit_cast<std::uint32_t>(spanL[i]);
      differing += std::bit_cast<std::uint32_t>(safetyClip(right[i], stateR)) != std::bit_cast<std::uint32_t>(spanR[i]);
    }
    differing += std::bit_cast<std::uint32_t>(stateL) != std::bit_cast<std::uint32_t>(pair.state[0]);
    differing += std::bit_cast<std::uint32_t>(stateR) != std::bit_cast<std::uint32_t>(pair.state[1]);
    first += frames;
  }
  EXPECT_EQ(differing, 0);
}

// With a shift of 1200 the right channel's swell covers samples 1800 to 2599, overlapping the left
// channel's silence at 1700 to 2299.
INSTANTIATE_TEST_SUITE_P(Shifts, SafetyClipSpan, ::testing::Values(0, 250, 1200));

// The separate-buffer run has to come first, because the in-place run overwrites the inputs it
// needs.
TEST(SafetyClip, TheSpanFormClipsInPlace) {
  std::vector<float> left = clipperCourse(5u, 0), right = clipperCourse(6u, 130);
  std::vector<float> expectedL(left.size()), expectedR(right.size());
  SafetyClipPair apart, inPlace;
  safetyClipSpan(apart, left.data(), right.data(), expectedL.data(), expectedR.data(), static_cast<int>(left.size()));
  safetyClipSpan(inPlace, left.data(), right.data(), left.data(), right.data(), static_cast<int>(left.size()));
  EXPECT_EQ(left, expectedL);
  EXPECT_EQ(right, expectedR);
}

}  // namespace
