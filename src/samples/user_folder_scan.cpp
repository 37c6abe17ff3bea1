/*
 * Walks a folder tree with a stack of waiting folders instead of recursion, gathering audio file
 * paths into the library's folderList. The limits are checked between folders, so one folder's
 * listing is finished even if time runs out during it. What ended the walk travels in the result,
 * which userScanStatusText turns into words.
 */
#include "samples/user_folder_scan.h"

#include <vector>

#include "platform/os.h"
#include "samples/file_names.h"

namespace {

// Why the walk must stop before reading another folder, if it must.
bool mustStop(const SampleLibrary& library, const UserScanResult& result, const UserScanLimits& limits,
              std::uint64_t start, UserScanEnd& end) {
  // The first reason that applies wins. The time limit needs one folder already read, so even a
  // limit of 0 ms reads the chosen folder itself.
  if (library.folderList.size() >= kFolderListLimit) end = UserScanEnd::poolFull;
  else if (result.foldersRead >= limits.folders) end = UserScanEnd::folderLimit;
  else if (result.foldersRead > 0 && os::tickMilliseconds() - start >= limits.milliseconds) end = UserScanEnd::timeLimit;
  else return false;
  return true;
}

}  // namespace

UserScanResult scanUserFolder(SampleLibrary& library, const std::filesystem::path& folder,
                              const UserScanLimits& limits) {
  // The old pool goes before anything is read, so an unreadable folder leaves it empty.
  library.folderList.clear();
  library.folderListRoot = folder;
  UserScanResult result;
  const std::uint64_t start = os::tickMilliseconds();
  std::vector<std::filesystem::path> pending{folder};
  std::vector<os::FolderEntry> entries;
  while (!pending.empty()) {
    if (mustStop(library, result, limits, start, result.end)) return result;
    const std::filesystem::path current = std::move(pending.back());
    pending.pop_back();
    ++result.foldersRead;
    // A folder that cannot be listed still counts as read and does not end the scan.
    if (!os::listFolder(current, entries)) continue;
    for (const os::FolderEntry& entry : entries) {
      if (entry.kind == os::EntryKind::folder) {
        if (entry.link) continue;
        // The folder being read has already left the stack: 25 subfolders in the root queue 20 and
        // skip 5.
        if (pending.size() < kPendingFolderLimit) pending.push_back(current / entry.name);
        else ++result.foldersSkipped;
      } else if (isAudioFileName(entry.name) && library.folderList.size() < kFolderListLimit) {
        library.folderList.push_back(current / entry.name);
      }
    }
  }
  // Files of the last folder may have been left out.
  if (library.folderList.size() >= kFolderListLimit) result.end = UserScanEnd::poolFull;
  return result;
}

std::string userScanStatusText(const UserScanResult& result) {
  std::string text;
  switch (result.end) {
    case UserScanEnd::complete: break;
    case UserScanEnd::poolFull: text = "SCAN STOPPED EARLY: " + std::to_string(kFolderListLimit) + " FILES"; break;
    case UserScanEnd::folderLimit: text = "SCAN STOPPED EARLY: " + std::to_string(result.foldersRead) + " FOLDERS"; break;
    case UserScanEnd::timeLimit: text = "SCAN STOPPED EARLY: OUT OF TIME"; break;
  }
  if (result.foldersSkipped > 0) {
    if (!text.empty()) text += ", ";
    text += std::to_string(result.foldersSkipped) + " FOLDERS SKIPPED";
  }
  return text;
}
