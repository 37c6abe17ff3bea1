// Stereo 32-bit float WAV files, so sounds that pass full scale are kept as they are.
#pragma once

#include <filesystem>
#include <span>

// left and right must be equally long. Returns false when the file cannot be written.
bool writeFloatWave(const std::filesystem::path& path, std::span<const float> left, std::span<const float> right,
                    int sampleRate);
