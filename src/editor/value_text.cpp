/*
 * Builds the editor's number strings in small stack buffers and returns them as std::string. Whole
 * numbers go through std::to_chars, which ignores the locale, and fractions through the shared
 * decimal formatter.
 */
#include "editor/value_text.h"

#include <charconv>

#include "shared/decimal_text.h"

namespace {

constexpr std::size_t kTextLength = 48;

}  // namespace

std::string wholeText(int value) {
  char text[16];
  auto result = std::to_chars(text, text + sizeof(text), value);
  return std::string(text, result.ptr);
}

std::string paddedText(int value, int digits) {
  std::string magnitude = wholeText(value < 0 ? -value : value);
  // Zeros go in before the sign is added, so digits counts no minus: -5 with 2 digits gives "-05".
  if (static_cast<int>(magnitude.size()) < digits) magnitude.insert(0, digits - magnitude.size(), '0');
  return value < 0 ? "-" + magnitude : magnitude;
}

std::string fixedText(double value, int decimals) {
  char text[kTextLength];
  std::size_t length = formatFixed(value, decimals, text, sizeof(text));
  return std::string(text, length);
}

std::string signedFixedText(double value, int decimals) {
  char text[kTextLength];
  std::size_t length = formatSignedFixed(value, decimals, text, sizeof(text));
  return std::string(text, length);
}

std::string signedWholeText(int value) { return value > 0 ? "+" + wholeText(value) : wholeText(value); }
