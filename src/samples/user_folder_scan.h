// Filling the random kit's pool from a folder of the user's own, without wandering off the tree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "samples/sample_library.h"

constexpr std::size_t kPendingFolderLimit = 20;  // a deeper tree is still walked: this bounds breadth

// A dropped drive root would otherwise walk the whole disk on the editor thread.
struct UserScanLimits {
  std::size_t folders = 1000;         // folders read
  std::uint64_t milliseconds = 1500;  // since the scan began
};

enum class UserScanEnd { complete, poolFull, folderLimit, timeLimit };

struct UserScanResult {
  UserScanEnd end = UserScanEnd::complete;
  std::size_t foldersRead = 0;
  std::size_t foldersSkipped = 0;  // found while kPendingFolderLimit folders waited
};

// Replaces the pool with the audio files under `folder`, depth first, in the order found, up to
// kFolderListLimit files. Links and junctions are not followed.
UserScanResult scanUserFolder(SampleLibrary& library, const std::filesystem::path& folder,
                              const UserScanLimits& limits = {});
// The editor's status line for a scan: empty when it read everything.
std::string userScanStatusText(const UserScanResult& result);
