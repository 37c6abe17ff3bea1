// A streaming 32-bit float WAV file: header first, sizes patched at the end.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct WavWriter {
  std::FILE* file = nullptr;
  int channels = 0;
  int sampleRate = 0;
  std::uint64_t frames = 0;
  bool failed = false;
  std::vector<float> interleaved;  // one block, reused
};

bool openWavWriter(WavWriter& writer, const std::string& path, int channels, int sampleRate, std::string& error);
// channels[c][i] for frames i of every channel, interleaved on the way out.
void writeWavFrames(WavWriter& writer, const float* const* channels, int frames);
// Patches the sizes and closes; false when anything failed on the way.
bool closeWavWriter(WavWriter& writer, std::string& error);
