// The random stream of synthesis noise, random bars and the pattern tools.
#pragma once

#include <cstdint>

constexpr int kRandomMax = 32767;

// A 15-bit linear congruential stream, computed here rather than by the C runtime so Linux and
// Windows draw identical sequences. Every owner starts it from state 1: an instance for its random
// bars, each kit synthesis for its noise, so no sound depends on what was drawn before.
struct RandomStream {
  std::uint32_t state = 1;
};

// Next value 0..32767.
inline int nextRandom(RandomStream& stream) {
  // Unsigned arithmetic wraps modulo 2^32.
  stream.state = stream.state * 214013u + 2531011u;
  return static_cast<int>((stream.state >> 16) & 0x7FFFu);
}

// (nextRandom() / 32767) * 2 - 1, in -1..1.
inline float whiteNoise(RandomStream& stream) {
  return static_cast<float>(nextRandom(stream)) / static_cast<float>(kRandomMax) * 2.0f - 1.0f;
}
