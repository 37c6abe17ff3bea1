// The sound a pad plays, as installed by kit synthesis, file loading or slicing.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

constexpr int kMaxSlices = 16;
constexpr int kMaxSampleEdits = 32;

struct SliceRange {
  std::uint32_t start;
  std::uint32_t end;  // exclusive
};

struct SampleEdit {
  int type;
  int mode;
  float amount;
  float extra;
};

struct PadSample {
  std::string name = "Empty";       // narrow display text
  std::filesystem::path sourcePath;  // empty for synthesized sounds
  std::vector<float> left;           // frames in -1..1; always as long as right
  std::vector<float> right;          // a mono source repeats left here
  std::vector<float> pristineLeft;   // what the edit chain rebuilds from
  std::vector<float> pristineRight;
  int sampleRate = 0;                // whole Hz; 0 = the host rate
  bool isLoop = false;               // played by slices
  float sectionStart = 0.0f;         // seconds into the file of a loaded section
  float fileDuration = 0.0f;         // seconds
  bool isSectioned = false;          // only a 16-second section of a longer file is loaded
  SliceRange slices[kMaxSlices] = {};
  int sliceCount = 0;
  SampleEdit editList[kMaxSampleEdits] = {};
  int editCount = 0;
};
