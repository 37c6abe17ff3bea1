/*
 * Walks temporary trees with scanUserFolder and checks which files reach library.folderList, how
 * the result says the walk ended, and which status text that gives. The trees are shaped to run
 * into one bound at a time: waiting folders, folders read, time or pool size. A scan replaces the
 * pool of the scan before it, so one library can serve several scans in a test.
 */
#include "samples/user_folder_scan.h"

#include <gtest/gtest.h>

#include <string>

#include "temporary_folder.h"

namespace {

class UserFolderScan : public ::testing::Test {
 protected:
  TemporaryFolder disk;
  SampleLibrary library;
};

TEST_F(UserFolderScan, ADeepTreeIsWalkedToTheBottom) {
  std::filesystem::path folder;
  for (int level = 0; level < 25; ++level) {
    // The path grows with each pass, which makes a single chain of 25 nested folders with one file
    // in each.
    folder /= "level" + std::to_string(level);
    disk.touch(folder / "hit.wav");
  }
  const UserScanResult result = scanUserFolder(library, disk.path());
  EXPECT_EQ(library.folderList.size(), 25u);
  EXPECT_EQ(library.folderListRoot, disk.path());
  EXPECT_EQ(result.end, UserScanEnd::complete);
  EXPECT_EQ(userScanStatusText(result), "");
}

TEST_F(UserFolderScan, OnlyTwentyFoldersWaitAtOnce) {
  for (int sub = 0; sub < 30; ++sub) disk.touch("sub" + std::to_string(sub) + "/hit.wav");
  const UserScanResult result = scanUserFolder(library, disk.path());
  EXPECT_EQ(library.folderList.size(), 20u);
  // Reading the root finds 30 subfolders at once: 20 are kept waiting and the other 10 are counted
  // as skipped.
  EXPECT_EQ(result.foldersSkipped, 10u);
  EXPECT_EQ(userScanStatusText(result), "10 FOLDERS SKIPPED");
}

TEST_F(UserFolderScan, LinksAreNotFollowed) {
  disk.touch("kit/kick.wav");
  // "loop" points back at the scanned folder, so following it would go round without end; "root"
  // would lead out of the tree.
  std::filesystem::create_directory_symlink(disk.path(), disk.path() / "kit" / "loop");
  std::filesystem::create_directory_symlink("/", disk.path() / "kit" / "root");
  const UserScanResult result = scanUserFolder(library, disk.path());
  EXPECT_EQ(library.folderList, std::vector<std::filesystem::path>{disk.path() / "kit" / "kick.wav"});
  EXPECT_EQ(result.foldersRead, 2u);
}

TEST_F(UserFolderScan, TheWalkIsBoundedInFoldersTimeAndFiles) {
  for (int sub = 0; sub < 10; ++sub) disk.touch("sub" + std::to_string(sub) + "/hit.wav");
  UserScanResult result = scanUserFolder(library, disk.path(), UserScanLimits{3, 60000});
  EXPECT_EQ(result.end, UserScanEnd::folderLimit);
  EXPECT_EQ(result.foldersRead, 3u);
  // The scanned folder itself is the first of the three and holds no sample, so two files remain.
  EXPECT_EQ(library.folderList.size(), 2u);
  EXPECT_EQ(userScanStatusText(result), "SCAN STOPPED EARLY: 3 FOLDERS");

  result = scanUserFolder(library, disk.path(), UserScanLimits{1000, 0});
  EXPECT_EQ(result.end, UserScanEnd::timeLimit);
  // Even with no time at all the first folder is still read.
  EXPECT_EQ(result.foldersRead, 1u);
  EXPECT_EQ(userScanStatusText(result), "SCAN STOPPED EARLY: OUT OF TIME");

  for (int file = 0; file < 2100; ++file) disk.touch("many/f" + std::to_string(file) + ".wav");
  result = scanUserFolder(library, disk.path() / "many");
  EXPECT_EQ(result.end, UserScanEnd::poolFull);
  EXPECT_EQ(library.folderList.size(), kFolderListLimit);
  EXPECT_EQ(userScanStatusText(result), "SCAN STOPPED EARLY: 2000 FILES");
}

TEST_F(UserFolderScan, AFolderThatCannotBeReadGivesAnEmptyPool) {
  // The old entry shows that the pool is emptied even when there is nothing to read.
  library.folderList = {"/old.wav"};
  const UserScanResult result = scanUserFolder(library, disk.path() / "missing");
  EXPECT_TRUE(library.folderList.empty());
  EXPECT_EQ(result.end, UserScanEnd::complete);
}

}  // namespace
