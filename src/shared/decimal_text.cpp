#include "shared/decimal_text.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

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

// Writes the "%.*f" text of a finite value when it certainly reads back as the value, without
// printing and reading it: the text's distance from the value must be below half the gap to the
// next float towards zero (the smaller gap, at a power of two). Up to 5 decimals, the value times
// 10^decimals and its distance from the nearest integer are exact in double, so that integer is
// the text's digits. Doubtful cases and exact halves (where printf's rounding would have to be
// known) write nothing and return null.
char* writeFixedWhenExact(float value, int decimals, char* out) {
  if (decimals < 0 || decimals > kMostExactDecimals || !std::isfinite(value)) return nullptr;
  const double scale = kPowersOfTen[decimals];
  const float magnitude = std::fabs(value);
  const double scaled = static_cast<double>(magnitude) * scale;
  if (!(scaled < 1e15)) return nullptr;
  const double nearest = std::nearbyint(scaled);
  const double distance = std::fabs(nearest - scaled);
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(magnitude);
  const double gapBelow = bits == 0 ? 0.0 : static_cast<double>(magnitude - std::bit_cast<float>(bits - 1));
  if (distance == 0.5 || !(distance == 0.0 || distance < 0.5 * gapBelow * scale)) return nullptr;
  auto digits = static_cast<unsigned long long>(nearest);
  // Whole part, point, then exactly `decimals` digits, as printf pads them.
  char reversed[24];
  int count = 0;
  for (int i = 0; i < decimals; ++i, digits /= 10) reversed[count++] = static_cast<char>('0' + digits % 10);
  if (decimals > 0) reversed[count++] = '.';
  do {
    reversed[count++] = static_cast<char>('0' + digits % 10);
    digits /= 10;
  } while (digits != 0);
  if (std::signbit(value)) *out++ = '-';
  while (count > 0) *out++ = reversed[--count];
  return out;
}

}  // namespace

void appendInteger(std::string& text, long long value) {
  char scratch[24];
  const char* end = std::to_chars(scratch, scratch + sizeof scratch, value).ptr;
  text.append(scratch, static_cast<std::size_t>(end - scratch));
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

void appendExactDecimal(std::string& text, float value, int decimals) {
  char scratch[kScratchLength];
  if (const char* end = writeFixedWhenExact(value, decimals, scratch)) {
    text.append(scratch, static_cast<std::size_t>(end - scratch));
    return;
  }
  auto fixed = std::to_chars(scratch, scratch + kScratchLength, static_cast<double>(value), std::chars_format::fixed,
                             decimals);
  float back = 0.0f;
  const bool exact = fixed.ec == std::errc() && readDecimal(scratch, fixed.ptr, back) == fixed.ptr &&
                     std::bit_cast<std::uint32_t>(back) == std::bit_cast<std::uint32_t>(value);
  if (!exact) fixed = std::to_chars(scratch, scratch + kScratchLength, value);  // shortest round trip
  text.append(scratch, static_cast<std::size_t>(fixed.ptr - scratch));
}

const char* readDecimal(const char* first, const char* last, float& value) {
  if (first >= last) return nullptr;
  auto result = std::from_chars(first, last, value, std::chars_format::general);
  return result.ec == std::errc() ? result.ptr : nullptr;
}
