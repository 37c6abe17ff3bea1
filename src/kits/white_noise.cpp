/*
 * Draws 15-bit random integers and -1..1 noise from a state kept per thread, which starts at 1 in
 * each.
 */
#include "kits/white_noise.h"

#include <cstdint>

namespace {

thread_local std::uint32_t randomState = 1;

}  // namespace

int nextRandom() {
  // Unsigned arithmetic wraps modulo 2^32.
  randomState = randomState * 214013u + 2531011u;
  return static_cast<int>((randomState >> 16) & 0x7FFFu);
}

float whiteNoise() { return static_cast<float>(nextRandom()) / static_cast<float>(kRandomMax) * 2.0f - 1.0f; }
