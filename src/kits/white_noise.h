// The random stream of synthesis noise, random bars and the pattern tools.
#pragma once

#include <atomic>
#include <cstdint>

constexpr int kRandomMax = 32767;

// A 15-bit linear congruential stream, computed here rather than by the C runtime so Linux and
// Windows draw identical sequences. Every owner starts it from state 1: an instance for its random
// bars and pattern tools, each kit synthesis for its noise, so no sound depends on what was drawn before.
struct RandomStream {
  std::uint32_t state = 1;
};

// The instance's stream, which the audio thread (random bars) and the editor (pattern tools) both
// draw from: each draw moves the state by one step however the two interleave.
struct SharedRandomStream {
  std::atomic<std::uint32_t> state{1};
};

constexpr std::uint32_t kRandomMultiplier = 214013u;
constexpr std::uint32_t kRandomIncrement = 2531011u;

// Unsigned arithmetic wraps modulo 2^32.
constexpr std::uint32_t nextRandomState(std::uint32_t state) { return state * kRandomMultiplier + kRandomIncrement; }

// A stream started at state 1 after `draws` draws, without drawing them: a step is the map
// s -> a s + c, whose powers of two compose by squaring (twice is a^2 s + (a + 1) c).
constexpr RandomStream randomStreamAfter(std::uint64_t draws) {
  std::uint32_t multiplier = kRandomMultiplier, increment = kRandomIncrement, state = 1;
  for (; draws > 0; draws >>= 1) {
    if (draws & 1) state = state * multiplier + increment;
    increment *= multiplier + 1;
    multiplier *= multiplier;
  }
  return {state};
}
constexpr int randomValueOf(std::uint32_t state) { return static_cast<int>((state >> 16) & 0x7FFFu); }

// Next value 0..32767.
inline int nextRandom(RandomStream& stream) {
  stream.state = nextRandomState(stream.state);
  return randomValueOf(stream.state);
}

// Lock-free: a draw that meets another one takes the state again, never waits.
inline int nextRandom(SharedRandomStream& stream) {
  std::uint32_t state = stream.state.load(std::memory_order_relaxed);
  while (!stream.state.compare_exchange_weak(state, nextRandomState(state), std::memory_order_relaxed)) {
  }
  return randomValueOf(nextRandomState(state));
}

// (nextRandom() / 32767) * 2 - 1, in -1..1.
inline float whiteNoise(RandomStream& stream) {
  return static_cast<float>(nextRandom(stream)) / static_cast<float>(kRandomMax) * 2.0f - 1.0f;
}
