// printf-style numbers with a "." decimal point whatever the process locale.
#pragma once

#include <cstddef>
#include <string>

// Hosts may switch the C locale to one with a decimal comma; these never follow it.
// Each writes a zero-terminated text of at most size-1 characters and returns its length.
std::size_t formatFixed(double value, int decimals, char* text, std::size_t size);        // "%.*f"
std::size_t formatSignedFixed(double value, int decimals, char* text, std::size_t size);  // "%+.*f"

// The decimal digits of value, with a '-' when negative: at most kIntegerLength characters,
// written at out (the end returned) or appended.
constexpr std::size_t kIntegerLength = 20;
char* writeInteger(char* out, long long value);
void appendInteger(std::string& text, long long value);
// "%.*f" of value when that text reads back (by readDecimal) as the same float, else the shortest
// text that does: a stepped value such as 0.18749999 must not come back as the next step, and
// every value that survives the fixed form keeps it. At most kExactDecimalLength characters, for
// up to 5 decimals; written at out (the end returned) or appended.
constexpr std::size_t kExactDecimalLength = 64;
char* writeExactDecimal(char* out, float value, int decimals);
void appendExactDecimal(std::string& text, float value, int decimals);
// The decimal number at the start of [first, last) (digits, an optional '-', a point, an exponent);
// returns the end of the number, or null when none starts there. Never reads past last.
const char* readDecimal(const char* first, const char* last, float& value);
