// FNV-1a over the bits of floats, low byte first: pins exact output bits, signed zeros and NaN
// payloads included, in one 64-bit value a failing test can print.
#pragma once

#include <bit>
#include <cstdint>

struct BitHash {
  std::uint64_t value = 14695981039346656037ull;
  void add(float x) {
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(x);
    for (int b = 0; b < 4; ++b) {
      value ^= (bits >> (8 * b)) & 0xffu;
      value *= 1099511628211ull;
    }
  }
};
