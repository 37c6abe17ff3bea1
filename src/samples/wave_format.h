// The RIFF/WAVE chunk walk: where the frames are and how they are encoded, or why a file is refused.
#pragma once

#include <cstdint>

#include "samples/byte_source.h"

enum class WaveStatus {
  loaded,
  cannotOpen,
  notWave,          // no "RIFF" ... "WAVE" header
  damagedHeader,    // a chunk header or the format cut short
  noData,           // the walk reached the end of the file before a "data" chunk
  emptyData,        // no whole frame in the data chunk
  noChannels,
  rateOutOfRange,   // outside 8000..384000 Hz
  companded,        // A-law and mu-law
  compressed,       // ADPCM, MP3 and every other encoded or unknown format
  unsupportedDepth, // PCM other than 8/16/24/32 bits, float other than 32/64 bits
  badBlockAlign,    // a frame size that does not fit the channels and the depth
  outOfMemory,
  padBusy,          // decoded, but the audio side kept the pad for 200 ms: nothing changed
};

// The pad's status line for a refused or a loaded file.
const char* waveStatusText(WaveStatus status);

enum class SampleEncoding { pcm8, pcm16, pcm24, pcm32, float32, float64 };

constexpr int kLowestWaveRate = 8000;
constexpr int kHighestWaveRate = 384000;

struct WaveLayout {
  SampleEncoding encoding = SampleEncoding::pcm16;
  int channels = 1;
  int sampleRate = 44100;
  std::uint32_t sampleBytes = 2;
  std::uint32_t frameBytes = 2;  // all channels of one frame
  std::uint64_t dataStart = 0;   // offset of the first frame
  std::uint64_t frames = 0;      // whole frames present: the data chunk's size, cut to the file
};

// Walks the chunks up to "data". Every step moves forward and stays inside the source; the data
// size is never trusted beyond the bytes present.
WaveStatus readWaveLayout(const ByteSource& source, WaveLayout& layout);
