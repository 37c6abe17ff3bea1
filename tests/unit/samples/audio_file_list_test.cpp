/*
 * Checks which files of a folder are listed and in what order, and when a cached list is read from
 * disk again.
 */
#include "samples/audio_file_list.h"

#include <gtest/gtest.h>

#include "temporary_folder.h"

namespace {

TEST(AudioFileList, AudioFilesOfTheFolderInNaturalOrder) {
  TemporaryFolder disk;
  for (const char* file : {"Kick 10.wav", "kick 2.WAV", "Kick 1.aif", "readme.txt", "sub/inner.wav", "noextension"})
    disk.touch(file);
  std::vector<std::filesystem::path> files;
  ASSERT_TRUE(listAudioFiles(disk.path(), files));
  // Numbers compare by value and case is ignored, so 2 comes before 10 and "kick" sorts with
  // "Kick". Subfolders aren't entered.
  EXPECT_EQ(files, (std::vector<std::filesystem::path>{disk.path() / "Kick 1.aif", disk.path() / "kick 2.WAV",
                                                       disk.path() / "Kick 10.wav"}));
  EXPECT_FALSE(listAudioFiles(disk.path() / "sub" / "none", files));
  // A failed listing also clears what the previous one had left in the vector.
  EXPECT_TRUE(files.empty());
  EXPECT_FALSE(listAudioFiles("", files));
}

// Painting asks every frame: an empty or missing folder must not be listed again each time.
TEST(AudioFileList, AnEmptyFolderIsRememberedUntilTheUserAsksAgain) {
  TemporaryFolder disk;
  FolderCache cache;
  EXPECT_TRUE(cachedAudioFiles(cache, disk.path(), false).empty());
  disk.touch("late.wav");
  EXPECT_TRUE(cachedAudioFiles(cache, disk.path(), false).empty());
  EXPECT_EQ(cachedAudioFiles(cache, disk.path(), true).size(), 1u);
  disk.touch("later.wav");
  // Asking again rescans only while the remembered list is empty, so "later.wav" isn't picked up.
  EXPECT_EQ(cachedAudioFiles(cache, disk.path(), true).size(), 1u);  // a full list stays as it is
  disk.touch("other/one.wav");
  // A different folder is listed at once, without being asked for again.
  EXPECT_EQ(cachedAudioFiles(cache, disk.path() / "other", false).size(), 1u);
}

}  // namespace
