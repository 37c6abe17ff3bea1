// The saved state's numbers: every float must read back bit for bit, and keep its "%.*f" text
// whenever that text reads back.
#include "shared/decimal_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// Comparing bits tells -0.0 from 0.0, which == treats as equal.
std::uint32_t bitsOf(float x) { return std::bit_cast<std::uint32_t>(x); }

// Widening to double is exact, so the digits are those of the float itself. The largest float has
// 39 digits before the point, so with a sign, the point and five decimals the text needs 46
// characters of the 80.
std::string fixedText(float value, int decimals) {
  char scratch[80];
  auto end = std::to_chars(scratch, scratch + sizeof scratch, static_cast<double>(value), std::chars_format::fixed,
                           decimals);
  return std::string(scratch, end.ptr);
}

// Values where the fixed text is closest to failing: next to k / 10^d, at powers of two (where the
// gap below is half the gap above), tiny and huge magnitudes, and random bit patterns.
std::vector<float> hardValues() {
  // 0.18749999f is the float just below 0.1875f: both print as 0.18750 at five decimals, so only
  // the latter may keep that text.
  std::vector<float> values = {0.0f, -0.0f, 0.18749999f, 0.1875f, 1.0f, -1.0f, 1e-7f, -1e-7f, 0.5f, 0.85f,
                               std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::min(),
                               std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(), 16777216.0f,
                               20000.0f, 1e10f};
  // Multiples of 0.00001 between -2 and 2, the finest grid tested, each with the floats on either
  // side. Where all three print the same five decimals, at most one can read back.
  for (int k = -200000; k <= 200000; k += 7) {
    const float near = static_cast<float>(k / 1e5);
    values.insert(values.end(), {near, std::nextafter(near, 1e9f), std::nextafter(near, -1e9f)});
  }
  for (int exponent = -40; exponent <= 40; ++exponent) {
    const float power = std::ldexp(1.0f, exponent);
    values.insert(values.end(), {power, std::nextafter(power, 0.0f), std::nextafter(power, 1e30f), -power});
  }
  // The fixed seed gives the same values on every run.
  std::mt19937 random(7);
  for (int i = 0; i < 200000; ++i) {
    const float x = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
    // Bit patterns with all exponent bits set are infinities or NaNs, about one in 256, and are
    // left out.
    if (std::isfinite(x)) values.push_back(x);
  }
  return values;
}

TEST(DecimalText, EveryFloatReadsBackAndKeepsItsFixedTextWhenThatDoes) {
  const std::vector<float> values = hardValues();
  for (int decimals : {0, 1, 2, 3, 5}) {
    int fixedKept = 0;
    for (float value : values) {
      std::string text;
      appendExactDecimal(text, value, decimals);
      float back = 0.0f;
      // The returned pointer must be the end of the text, so no character is left unread.
      ASSERT_EQ(readDecimal(text.data(), text.data() + text.size(), back), text.data() + text.size()) << text;
      ASSERT_EQ(bitsOf(back), bitsOf(value)) << text << " for " << value << " at " << decimals << " decimals";
      const std::string fixed = fixedText(value, decimals);
      float fixedBack = 0.0f;
      // Parsing alone proves nothing: 0.1875 at two decimals gives 0.19, which reads well but as
      // another float.
      const bool fixedReadsBack = readDecimal(fixed.data(), fixed.data() + fixed.size(), fixedBack) &&
                                  bitsOf(fixedBack) == bitsOf(value);
      if (fixedReadsBack) {
        ASSERT_EQ(text, fixed);
        ++fixedKept;
      }
    }
    // The comparison above is conditional and could pass by never running. Even at 0 decimals
    // plenty of values qualify, since floats from 2^23 upward are whole numbers.
    EXPECT_GT(fixedKept, 1000) << "the table reaches the fixed form";
  }
}

TEST(DecimalText, IntegersAsTheirDigits) {
  // The magnitude of the smallest long long does not fit in a long long, so negating it before
  // writing the digits would overflow.
  const std::pair<long long, const char*> cases[] = {
      {0, "0"}, {7, "7"}, {-12, "-12"}, {65535, "65535"}, {std::numeric_limits<long long>::min(), "-9223372036854775808"}};
  for (auto [value, digits] : cases) {
    // The text starts non-empty to show that the digits are appended, not assigned.
    std::string text = "x";
    appendInteger(text, value);
    EXPECT_EQ(text, std::string("x") + digits);
  }
}

}  // namespace
