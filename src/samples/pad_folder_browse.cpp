/*
 * Works out where a pad's file stands in its folder and which file a step leads to. Both questions
 * start from padBrowseFolder, take the file list from the pad's own entry in library.folderCache
 * and look the pad's source file up in it. Nothing is loaded here: choosePadStep only names the
 * file and its folder, and the caller acts on that.
 */
#include "samples/pad_folder_browse.h"

#include <vector>

#include "samples/file_names.h"

namespace {

// The folder of the category named for the pad's part, else of the first category's first file.
std::filesystem::path categoryFolder(const SampleLibrary& library, int index) {
  for (const LibraryCategory& category : library.library)
    if (category.name == kPadFolderNames[index] && !category.items.empty()) return category.items[0].path.parent_path();
  if (!library.library.empty() && !library.library[0].items.empty()) return library.library[0].items[0].path.parent_path();
  return {};
}

// The index of the pad's file in the list; an exact match wins over one that differs in case.
int indexOfSource(const std::vector<std::filesystem::path>& files, const std::filesystem::path& source) {
  // Remembers the first match that differs in case while the search goes on: for "kick.wav" among
  // "Kick.wav" and "kick.wav" the answer is 1, not 0. It stays -1 without a match or a source.
  int caseless = -1;
  for (std::size_t i = 0; i < files.size() && !source.empty(); ++i) {
    if (files[i] == source) return static_cast<int>(i);
    if (caseless < 0 && samePathIgnoringCase(files[i], source)) caseless = static_cast<int>(i);
  }
  return caseless;
}

}  // namespace

std::filesystem::path padBrowseFolder(const SampleLibrary& library, const PadChannel& pad) {
  std::filesystem::path folder = pad.sample.sourcePath.parent_path();
  if (folder.empty()) folder = pad.browseFolder;
  if (folder.empty()) folder = library.folderListRoot;
  if (folder.empty()) folder = library.lastFolder;
  return folder;
}

PadFolderPosition padFolderPosition(SampleLibrary& library, const PadChannel& pad, int index) {
  PadFolderPosition result;
  result.name = pad.sample.name;
  if (index < 0 || index >= kPadCount) return PadFolderPosition{};
  const std::filesystem::path folder = padBrowseFolder(library, pad);
  if (folder.empty()) return result;
  const std::vector<std::filesystem::path>& files = cachedAudioFiles(library.folderCache[index], folder, false);
  result.count = static_cast<int>(files.size());
  if (files.empty()) return result;
  const int at = indexOfSource(files, pad.sample.sourcePath);
  // A pad whose file isn't in the folder is shown at the first file, with that file's name.
  result.position = at < 0 ? 1 : at + 1;
  result.name = displayFileName(files[static_cast<std::size_t>(result.position - 1)]);
  result.found = true;
  return result;
}

PadStep choosePadStep(SampleLibrary& library, const PadChannel& pad, int index, int direction) {
  if (index < 0 || index >= kPadCount) return {};
  std::filesystem::path folder = padBrowseFolder(library, pad);
  // A stepping user acts on purpose: a folder cached as empty is listed again.
  const std::vector<std::filesystem::path>* files = nullptr;
  if (!folder.empty()) files = &cachedAudioFiles(library.folderCache[index], folder, true);
  if (!files || files->empty()) {
    const std::filesystem::path category = categoryFolder(library, index);
    // Only a pad without a folder moves on to the kits; one whose folder has no audio files does
    // nothing.
    if (category.empty()) return folder.empty() ? PadStep{PadStep::nextStudioKit, {}, {}} : PadStep{};
    folder = category;
    files = &cachedAudioFiles(library.folderCache[index], folder, true);
    if (files->empty()) return {};
  }
  const int count = static_cast<int>(files->size());
  const int at = indexOfSource(*files, pad.sample.sourcePath);
  int next = 0;
  // Adding count keeps the left side of % from going negative. In a folder of 5, +1 from index 4
  // gives 0, and -1 from index 0 gives (0 - 1 + 5) % 5 = 4.
  if (at >= 0) next = direction > 0 ? (at + 1) % count : (at - 1 + count) % count;
  else next = direction > 0 ? 0 : count - 1;
  return {PadStep::file, (*files)[static_cast<std::size_t>(next)], folder};
}
