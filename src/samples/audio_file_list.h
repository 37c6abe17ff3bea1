// The audio files of one folder in the shell's natural order, and the per-pad cache of such a list.
#pragma once

#include <filesystem>
#include <vector>

// The folder's .wav, .aif and .aiff files (not its subfolders) as full paths, "Kick 2" before
// "Kick 10". True when there is at least one.
bool listAudioFiles(const std::filesystem::path& folder, std::vector<std::filesystem::path>& files);

// One folder's list, kept so painting never enumerates the disk. An empty or unreadable folder is
// remembered as empty too.
struct FolderCache {
  std::filesystem::path folder;
  std::vector<std::filesystem::path> files;
  bool listed = false;
};

// The cached list of `folder`, listed again only for another folder or, with relistEmpty (an
// explicit user action), when it was empty.
const std::vector<std::filesystem::path>& cachedAudioFiles(FolderCache& cache, const std::filesystem::path& folder,
                                                          bool relistEmpty);
