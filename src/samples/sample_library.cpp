/*
 * Indexes the sample folders on disk and answers lookups into that index. A scan walks the
 * candidate roots in order, keeps the first that yields a category, then fills the random kit's
 * pool if it is empty. Lookups and the count read the same category list, so a scan invalidates
 * item pointers handed out earlier and can change what an index means.
 */
#include "samples/sample_library.h"

#include <algorithm>

#include "platform/os.h"
#include "samples/file_names.h"

const char* const kPadFolderNames[kPadCount] = {
    "01_Kicks", "02_Snares", "03_Claps",       "08_Percs_World",     "04_HiHats",         "05_OpenHats",
    "06_Cymbals", "06_Cymbals", "09_Toms",      "09_Toms",            "08_Percs_World",    "08_Percs_World",
    "07_808_Subs", "11_FX",   "10_Acoustic_Drums", "10_Acoustic_Drums",
};

const char* const kRandomKitKeywords[kPadCount] = {
    "kick", "snare", "clap", "rim", "hat", "open", "crash", "ride",
    "tom",  "low",   "cowbell", "clave", "bass", "fx", "loop", "perc",
};

namespace {

LibraryCategory categoryOf(const std::filesystem::path& root, const std::filesystem::path& name) {
  LibraryCategory category{sevenBitText(name), {}};
  std::vector<std::filesystem::path> files;
  listAudioFiles(root / name, files);
  // Braces evaluate left to right, so the name is taken before the path is moved away.
  for (std::filesystem::path& file : files) category.items.push_back({nameWithoutExtension(file), std::move(file)});
  return category;
}

// The root's subfolders in plain code-unit order ("10_Toms" before "2_Snares", "B" before "a").
std::vector<LibraryCategory> categoriesOf(const std::filesystem::path& root) {
  std::vector<os::FolderEntry> entries;
  std::vector<std::filesystem::path> names;
  if (!root.empty() && os::listFolder(root, entries))
    for (const os::FolderEntry& entry : entries)
      if (entry.kind == os::EntryKind::folder) names.push_back(entry.name);
  // Filters address categories by position, so sorting keeps those positions independent of the
  // order in which the system lists folders.
  std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return a.native() < b.native(); });
  std::vector<LibraryCategory> categories;
  for (const std::filesystem::path& name : names) categories.push_back(categoryOf(root, name));
  return categories;
}

void fillPool(SampleLibrary& library) {
  library.folderListRoot = library.libraryRoot;
  for (const LibraryCategory& category : library.library)
    for (const LibraryItem& item : category.items) {
      // With 1500 files in the first category and 800 in the second, the pool takes 500 of the
      // second and none after.
      if (library.folderList.size() >= kFolderListLimit) return;
      library.folderList.push_back(item.path);
    }
}

}  // namespace

std::vector<std::filesystem::path> libraryRoots(const SampleLibrary& library) {
  std::vector<std::filesystem::path> roots;
  if (!library.hostRoot.empty()) roots.push_back(library.hostRoot);
  if (std::filesystem::path module = os::moduleFolder(); !module.empty()) roots.push_back(module / "KorvelVesko_Samples");
  roots.push_back(os::appDataFolder() / "KorvelAudio" / "VeskoSamples");
  if (std::filesystem::path common = os::commonPluginFolder(); !common.empty()) roots.push_back(common / "KorvelVesko_Samples");
  return roots;
}

void scanLibrary(SampleLibrary& library) { scanLibraryRoots(library, libraryRoots(library)); }

void scanLibraryRoots(SampleLibrary& library, const std::vector<std::filesystem::path>& roots) {
  // Cleared first, so a scan that finds no category leaves an empty library, not the previous one.
  library.library.clear();
  library.libraryRoot.clear();
  for (const std::filesystem::path& root : roots) {
    library.library = categoriesOf(root);
    if (library.library.empty()) continue;
    library.libraryRoot = root;
    break;
  }
  // A pool that already holds files survives a rescan, so folderListRoot may differ from
  // libraryRoot.
  if (library.folderList.empty() && !library.library.empty()) fillPool(library);
}

const LibraryItem* libraryItemAt(const SampleLibrary& library, int filter, int index, std::string* categoryName) {
  if (index < 0) return nullptr;
  auto at = static_cast<std::size_t>(index);
  const std::size_t first = filter <= 0 ? 0 : static_cast<std::size_t>(filter - 1);
  // Filter 3 gives the range 2 to 3, one category; filter 9 with five categories gives 8 to 5, so
  // the loop is skipped and the result is null.
  const std::size_t last = filter <= 0 ? library.library.size() : std::min(first + 1, library.library.size());
  for (std::size_t c = first; c < last; ++c) {
    const LibraryCategory& category = library.library[c];
    if (at < category.items.size()) {
      if (categoryName) *categoryName = category.name;
      return &category.items[at];
    }
    // Index 5 over categories of 4 and 3 items becomes 1 here, the second item of the second
    // category.
    at -= category.items.size();
  }
  return nullptr;
}

std::size_t librarySampleCount(const SampleLibrary& library) {
  std::size_t count = 0;
  for (const LibraryCategory& category : library.library) count += category.items.size();
  return count;
}
