/*
 * Lists the audio files directly inside a folder as full paths in natural order, and keeps the
 * last listing in a caller's FolderCache so that repeated requests need not read the disk.
 */
#include "samples/audio_file_list.h"

#include <algorithm>

#include "platform/os.h"
#include "samples/file_names.h"

// False when the folder is empty, cannot be listed or holds no audio file; `files` is then empty.
bool listAudioFiles(const std::filesystem::path& folder, std::vector<std::filesystem::path>& files) {
  files.clear();
  std::vector<os::FolderEntry> entries;
  if (folder.empty() || !os::listFolder(folder, entries)) return false;
  std::vector<std::filesystem::path> names;
  for (const os::FolderEntry& entry : entries)
    if (entry.kind == os::EntryKind::file && isAudioFileName(entry.name)) names.push_back(entry.name);
  // Names the natural order takes as equal ("kick.wav", "Kick.wav") keep one order on every system.
  std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) {
    // Natural order compares digits as numbers: "kick2.wav" comes before "kick10.wav".
    const int order = os::naturalCompare(a, b);
    return order != 0 ? order < 0 : a.native() < b.native();
  });
  for (const std::filesystem::path& name : names) files.push_back(folder / name);
  return !files.empty();
}

const std::vector<std::filesystem::path>& cachedAudioFiles(FolderCache& cache, const std::filesystem::path& folder,
                                                          bool relistEmpty) {
  // An empty or failed listing is cached too, and is tried again only for another folder or with
  // `relistEmpty`.
  if (!cache.listed || cache.folder != folder || (relistEmpty && cache.files.empty())) {
    cache.folder = folder;
    listAudioFiles(folder, cache.files);
    cache.listed = true;
  }
  return cache.files;
}
