// The per-thread random stream of synthesis noise and the pattern tools.
#pragma once

constexpr int kRandomMax = 32767;

// Next value 0..32767 of the calling thread's 15-bit linear congruential stream.
// Each thread's stream starts from state 1 and is never reseeded, so Linux and
// Windows builds draw identical sequences.
int nextRandom();

// (nextRandom() / 32767) * 2 - 1, in -1..1.
float whiteNoise();
