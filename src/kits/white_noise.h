// The per-thread random stream of synthesis noise and the pattern tools.
#pragma once

#include <cstdint>

constexpr int kRandomMax = 32767;

namespace random_stream {
// Each thread's stream starts from state 1 and is never reseeded.
inline thread_local std::uint32_t state = 1;
}  // namespace random_stream

// Next value 0..32767 of the calling thread's 15-bit linear congruential stream,
// computed here rather than by the C runtime so Linux and Windows draw identical sequences.
inline int nextRandom() {
  // Unsigned arithmetic wraps modulo 2^32.
  random_stream::state = random_stream::state * 214013u + 2531011u;
  return static_cast<int>((random_stream::state >> 16) & 0x7FFFu);
}

// (nextRandom() / 32767) * 2 - 1, in -1..1.
inline float whiteNoise() {
  return static_cast<float>(nextRandom()) / static_cast<float>(kRandomMax) * 2.0f - 1.0f;
}
