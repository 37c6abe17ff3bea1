// Texts handed to the host never overflow its buffer.
#pragma once

#include <cstddef>
#include <cstring>

// Copies at most limit-1 characters and always terminates (limit > 0).
inline void copyHostText(char* destination, const char* source, std::size_t limit) {
  if (!destination || limit == 0) return;
  std::size_t length = source ? std::strlen(source) : 0;
  if (length > limit - 1) length = limit - 1;
  if (length > 0) std::memcpy(destination, source, length);
  destination[length] = 0;
}
