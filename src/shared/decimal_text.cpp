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

// Whether the "%.*f" text of a finite value certainly reads back as the value, decided without
// writing and reading it: the text's distance from the value must be below half the gap to the
// next float towards zero (the smaller gap, at a power of two). Up to 5 decimals the value times
// 10^decimals and its distance from the nearest integer are exact in double; a doubtful case
// answers false and is decided by reading the text back.
bool fixedTextReadsBack(float value, int decimals) {
  if (decimals < 0 || decimals > kMostExactDecimals || !std::isfinite(value)) return false;
  const double scale = kPowersOfTen[decimals];
  const double scaled = static_cast<double>(value) * scale;
  const double distance = std::fabs(std::nearbyint(scaled) - scaled);
  const float magnitude = std::fabs(value);
  const double gapBelow = static_cast<double>(magnitude - std::nextafter(magnitude, 0.0f));
  return distance < 0.5 * gapBelow * scale || distance == 0.0;
}

}  // namespace

void appendInteger(std::string& text, long long value) {
  char scratch[24];
  text.append(scratch, std::to_chars(scratch, scratch + sizeof scratch, value).ptr);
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
  auto fixed = std::to_chars(scratch, scratch + kScratchLength, static_cast<double>(value), std::chars_format::fixed,
                             decimals);
  float back = 0.0f;
  const bool exact = fixed.ec == std::errc() &&
                     (fixedTextReadsBack(value, decimals) ||
                      (readDecimal(scratch, fixed.ptr, back) == fixed.ptr &&
                       std::bit_cast<std::uint32_t>(back) == std::bit_cast<std::uint32_t>(value)));
  if (!exact) fixed = std::to_chars(scratch, scratch + kScratchLength, value);  // shortest round trip
  text.append(scratch, fixed.ptr);
}

const char* readDecimal(const char* first, const char* last, float& value) {
  if (first >= last) return nullptr;
  auto result = std::from_chars(first, last, value, std::chars_format::general);
  return result.ec == std::errc() ? result.ptr : nullptr;
}
