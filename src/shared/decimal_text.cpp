#include "shared/decimal_text.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "shared/float_bits.h"

namespace {

// Long enough for any value a parameter text shows; larger ones come out empty.
constexpr std::size_t kScratchLength = 64;

std::size_t emit(const char* first, const char* last, char* text, std::size_t size) {
  if (!text || size == 0) return 0;
  std::size_t length = static_cast<std::size_t>(last - first);
  if (length > size - 1) length = size - 1;
  if (length > 0) std::memcpy(text, first, length);
  text[length] = 0;
  return length;
}

constexpr int kMostExactDecimals = 5;
constexpr double kPowersOfTen[kMostExactDecimals + 1] = {1.0, 1e1, 1e2, 1e3, 1e4, 1e5};

// Rounds half to even, as the default rounding mode does; exact for 0 <= x < 2^52.
double nearestInteger(double x) {
  constexpr double kTwoTo52 = 4503599627370496.0;
  return (x + kTwoTo52) - kTwoTo52;
}

// Writes the "%.*f" text of a finite value when it certainly reads back as the value, without
// printing and reading it: the text's distance from the value must be below half the gap to the
// next float towards zero (the smaller gap, at a power of two). Up to 5 decimals, the value times
// 10^decimals and its distance from the nearest integer are exact in double, so that integer is
// the text's digits. Doubtful cases and exact halves (where printf's rounding would have to be
// known) write nothing and return null.
char* writeFixedWhenExact(char* out, float value, int decimals) {
  if (decimals < 0 || decimals > kMostExactDecimals || !std::isfinite(value)) return nullptr;
  if (std::bit_cast<std::uint32_t>(value) == 0) {  // most fields of a saved state rest at zero
    constexpr char kZero[] = "0.00000";
    const int length = decimals == 0 ? 1 : 2 + decimals;
    std::memcpy(out, kZero, static_cast<std::size_t>(length));
    return out + length;
  }
  const double scale = kPowersOfTen[decimals];
  const float magnitude = std::fabs(value);
  const double scaled = static_cast<double>(magnitude) * scale;
  if (!(scaled < 1e15)) return nullptr;
  const double nearest = nearestInteger(scaled);
  const double distance = std::fabs(nearest - scaled);
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(magnitude);
  const double gapBelow = bits == 0 ? 0.0 : static_cast<double>(magnitude - std::bit_cast<float>(bits - 1));
  if (distance == 0.5 || !(distance == 0.0 || distance < 0.5 * gapBelow * scale)) return nullptr;
  const auto digits = static_cast<std::uint64_t>(nearest);
  const auto unit = static_cast<std::uint64_t>(scale);
  if (std::signbit(value)) *out++ = '-';
  out = writeInteger(out, static_cast<long long>(digits / unit));
  if (decimals == 0) return out;
  *out++ = '.';
  // Exactly `decimals` digits, zeros first, as printf pads them.
  auto fraction = static_cast<std::uint32_t>(digits % unit);
  for (int i = decimals - 1; i >= 0; --i, fraction /= 10) out[i] = static_cast<char>('0' + fraction % 10);
  return out + decimals;
}

}  // namespace

char* writeInteger(char* out, long long value) { return std::to_chars(out, out + kIntegerLength, value).ptr; }

void appendInteger(std::string& text, long long value) {
  char scratch[kIntegerLength];
  text.append(scratch, static_cast<std::size_t>(writeInteger(scratch, value) - scratch));
}

std::size_t formatFixed(double value, int decimals, char* text, std::size_t size) {
  char scratch[kScratchLength];
  // to_chars with a precision is specified to match printf in the C locale.
  auto result = std::to_chars(scratch, scratch + kScratchLength, value, std::chars_format::fixed, decimals);
  if (result.ec != std::errc()) return emit(scratch, scratch, text, size);
  return emit(scratch, result.ptr, text, size);
}

std::size_t formatSignedFixed(double value, int decimals, char* text, std::size_t size) {
  char scratch[kScratchLength + 1];
  scratch[0] = '+';
  auto result = std::to_chars(scratch + 1, scratch + 1 + kScratchLength, value, std::chars_format::fixed, decimals);
  if (result.ec != std::errc()) return emit(scratch, scratch, text, size);
  // printf's "+" flag only adds a sign where to_chars wrote none (also "-0").
  const char* first = scratch[1] == '-' ? scratch + 1 : scratch;
  return emit(first, result.ptr, text, size);
}

char* writeExactDecimal(char* out, float value, int decimals) {
  if (char* end = writeFixedWhenExact(out, value, decimals)) return end;
  char* last = out + kExactDecimalLength;
  auto fixed = std::to_chars(out, last, static_cast<double>(value), std::chars_format::fixed, decimals);
  float back = 0.0f;
  const bool exact = fixed.ec == std::errc() && readDecimal(out, fixed.ptr, back) == fixed.ptr && sameBits(back, value);
  return exact ? fixed.ptr : std::to_chars(out, last, value).ptr;  // else the shortest round trip
}

void appendExactDecimal(std::string& text, float value, int decimals) {
  char scratch[kExactDecimalLength];
  text.append(scratch, static_cast<std::size_t>(writeExactDecimal(scratch, value, decimals) - scratch));
}

const char* readDecimal(const char* first, const char* last, float& value) {
  if (first >= last) return nullptr;
  auto result = std::from_chars(first, last, value, std::chars_format::general);
  return result.ec == std::errc() ? result.ptr : nullptr;
}
