// Choosing which part of a long recording a pad holds.
#pragma once

#include <cstdint>
#include <vector>

#include "samples/byte_source.h"
#include "samples/wave_format.h"

// The first frame of the liveliest stretch of sectionFrames frames, a multiple of half a second:
// each half-second block is scored by the loudness and movement of its first 256 frames, blocks
// away from the very start and end weigh more, and the window of blocks with the highest sum wins
// (the earliest of equal ones). Reads about 1.5% of the file.
std::uint64_t liveliestSectionStart(const ByteSource& source, const WaveLayout& layout, std::uint64_t sectionFrames,
                                    std::vector<std::uint8_t>& scratch);
