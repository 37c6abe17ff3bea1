// printf-style numbers with a "." decimal point whatever the process locale.
#pragma once

#include <cstddef>

// Hosts may switch the C locale to one with a decimal comma; these never follow it.
// Each writes a zero-terminated text of at most size-1 characters and returns its length.
std::size_t formatFixed(double value, int decimals, char* text, std::size_t size);        // "%.*f"
std::size_t formatSignedFixed(double value, int decimals, char* text, std::size_t size);  // "%+.*f"
