// The sample library on disk: the root folder's categories and their files, the pool a random
// kit is drawn from, and what the pads browse. Everything here runs on the editor or host thread.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/voice/pad_channel.h"
#include "samples/audio_file_list.h"
#include "samples/pad_file_record.h"

constexpr std::size_t kFolderListLimit = 2000;  // files in the random kit's pool

// The category folder each pad looks in first, and what a random kit looks for in a path.
extern const char* const kPadFolderNames[kPadCount];
extern const char* const kRandomKitKeywords[kPadCount];

struct LibraryItem {
  std::string name;  // the file name without its extension, 7-bit
  std::filesystem::path path;
};

struct LibraryCategory {
  std::string name;  // the subfolder's name, 7-bit
  std::vector<LibraryItem> items;
};

// A long recording being sliced a section at a time.
struct SlicerSource {
  std::filesystem::path path;
  float sectionStart = 0.0f;  // seconds
  float duration = 0.0f;      // of the whole file, seconds
  bool active = false;
};

struct SampleLibrary {
  std::vector<LibraryCategory> library;
  std::filesystem::path libraryRoot;  // the root the categories came from
  std::vector<std::filesystem::path> folderList;  // the random kit's pool, in order of discovery
  std::filesystem::path folderListRoot;           // the folder the pool came from
  std::filesystem::path lastFolder;               // of the last file any pad loaded from the browser
  std::filesystem::path hostRoot;                 // a root the host named (korvel-host --library), tried first
  FolderCache folderCache[kPadCount];
  SlicerSource slicerSource;
  PadFileRecord missingFiles[kPadCount];  // what the project named for a pad whose file was not found
};

// The roots in the order they are tried: the host's, the plug-in's own folder, the per-user
// application data, the system's plug-in folder.
std::vector<std::filesystem::path> libraryRoots(const SampleLibrary& library);
// Indexes the first root that has category folders (an empty category counts) and fills the pool
// from it unless the pool already holds files. Missing or unreadable folders are skipped.
void scanLibrary(SampleLibrary& library);
void scanLibraryRoots(SampleLibrary& library, const std::vector<std::filesystem::path>& roots);

// Filter 0 or below: all categories as one list; f >= 1: category f - 1. Null beyond the end.
const LibraryItem* libraryItemAt(const SampleLibrary& library, int filter, int index,
                                 std::string* categoryName = nullptr);
std::size_t librarySampleCount(const SampleLibrary& library);
