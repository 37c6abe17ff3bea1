// Each pad's previous / next through the audio files of a folder.
#pragma once

#include <filesystem>
#include <string>

#include "engine/voice/pad_channel.h"
#include "samples/sample_library.h"

// The folder a pad browses: its file's own folder, else the folder it last browsed, the pool's
// folder, the folder of the last load; empty when there is none.
std::filesystem::path padBrowseFolder(const SampleLibrary& library, const PadChannel& pad);

// Where the pad's file stands in that folder, for the editor's position display.
struct PadFolderPosition {
  int position = 0;  // 1-based; 0 without a folder
  int count = 0;
  std::string name;  // the file's name with its extension, or the pad's sound name
  bool found = false;  // the folder holds audio files
};
// From the pad's folder cache: painting never lists a folder the cache already knows.
PadFolderPosition padFolderPosition(SampleLibrary& library, const PadChannel& pad, int index);

// What one step of a pad leads to.
struct PadStep {
  enum Kind { nothing, nextStudioKit, file } kind = nothing;
  std::filesystem::path path;    // the file to load
  std::filesystem::path folder;  // the folder it was found in
};
// direction +1 or -1, wrapping round the folder; from no file of the folder, +1 goes to the first
// and -1 to the last. A pad with no folder falls back on the library's category for its part (a
// folder that holds no audio files as well), and with no library at all steps through the kits.
PadStep choosePadStep(SampleLibrary& library, const PadChannel& pad, int index, int direction);
