// Reading a WAV file into a pad's sound: the one decoder of the system.
#pragma once

#include <cstdint>
#include <filesystem>

#include "kits/pad_sample.h"
#include "samples/byte_source.h"
#include "samples/wave_format.h"

constexpr float kPadSeconds = 16.0f;                  // the longest stretch of a file a pad holds
constexpr std::uint64_t kMostLoadedFrames = 6200000;  // even without a section limit

// Which part of a file a load takes.
struct WaveSection {
  float maxSeconds = kPadSeconds;  // 0.5 or less: the whole file, up to kMostLoadedFrames
  float startSeconds = -1.0f;      // into the file; negative: the liveliest section
  std::int64_t startFrame = -1;    // an exact first frame, as a project keeps it; wins over startSeconds
};

// Decodes into `target`, which must be private to the caller (no guard is taken and the disk is
// read): on success every field of a loaded file is written (buffers and their pristine copies,
// rate, section, name, path, origin; no slices, no edits, not a loop); on any failure nothing.
WaveStatus loadWaveFile(PadSample& target, const std::filesystem::path& path, const WaveSection& section = {});

// The same from bytes already at hand; sets everything but the name and the path.
WaveStatus readWave(const ByteSource& source, const WaveSection& section, PadSample& target);
