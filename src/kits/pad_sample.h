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

// Where in its file a loaded sound came from, exactly enough to load the same frames again.
struct SampleOrigin {
  std::uint64_t sectionFrame = 0;  // first frame of the loaded section
  SliceRange cut = {};             // the frames of that section a chop took; end 0 = all of them
  std::uint32_t fadeFrames = 0;    // the chop's fade at each end of the cut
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
  SampleOrigin origin;               // of a sound loaded from sourcePath
  bool fileMissing = false;          // the project's file for this pad was not found: this is the kit sound
};
