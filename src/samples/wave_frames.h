// Decoding a run of frames of a WAV file's data into the two channels a pad holds.
#pragma once

#include <cstdint>
#include <vector>

#include "samples/byte_source.h"
#include "samples/wave_format.h"

// Frames [first, first + count) into left and right: the first two channels, right repeating left
// for a mono file, every value in -1..1 (a NaN becomes 0). The file is read through `scratch` a
// bounded piece at a time, however many channels a frame has. Returns the frames actually read.
std::uint64_t readWaveFrames(const ByteSource& source, const WaveLayout& layout, std::uint64_t first,
                             std::uint64_t count, float* left, float* right, std::vector<std::uint8_t>& scratch);
