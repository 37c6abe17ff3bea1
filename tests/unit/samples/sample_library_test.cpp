/*
 * Builds small folder trees on disk and checks how scanLibraryRoots turns them into categories,
 * items and a flat pool of files, and how libraryItemAt and libraryRoots answer afterwards.
 * GoogleTest constructs the fixture anew for each test, so a test first creates its files, then
 * scans, then compares. The scan writes into the shared library object, so a second scan within
 * one test starts from what the first left there.
 */
#include "samples/sample_library.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/os.h"
#include "temporary_folder.h"

namespace {

class Library : public ::testing::Test {
 protected:
  TemporaryFolder disk;
  SampleLibrary library;

  std::vector<std::string> categoryNames() const {
    std::vector<std::string> names;
    for (const LibraryCategory& category : library.library) names.push_back(category.name);
    return names;
  }
};

TEST_F(Library, TheFirstRootWithCategoriesIsIndexed) {
  disk.touch("module/KorvelVesko_Samples/01_Kicks/kick.wav");
  disk.touch("appdata/VeskoSamples/02_Snares/snare.wav");
  // "nowhere" is never created, so the scan has to step past a missing root. The third root has a
  // category too, but it comes after the winner, so 02_Snares must not show up.
  scanLibraryRoots(library, {disk.path() / "nowhere", disk.path() / "module/KorvelVesko_Samples",
                             disk.path() / "appdata/VeskoSamples"});
  EXPECT_EQ(library.libraryRoot, disk.path() / "module/KorvelVesko_Samples");
  EXPECT_EQ(categoryNames(), std::vector<std::string>{"01_Kicks"});
  EXPECT_EQ(library.folderListRoot, library.libraryRoot);
  EXPECT_EQ(library.folderList, std::vector<std::filesystem::path>{disk.path() / "module/KorvelVesko_Samples/01_Kicks/kick.wav"});
}

TEST_F(Library, AnEmptyCategoryStillMakesARootWin) {
  std::filesystem::create_directories(disk.path() / "first/Empty");
  disk.touch("second/01_Kicks/kick.wav");
  scanLibraryRoots(library, {disk.path() / "first", disk.path() / "second"});
  EXPECT_EQ(library.libraryRoot, disk.path() / "first");
  ASSERT_EQ(library.library.size(), 1u);
  EXPECT_TRUE(library.library[0].items.empty());
  EXPECT_TRUE(library.folderList.empty());
}

TEST_F(Library, CategoriesInCodeOrderAndFilesInNaturalOrder) {
  // The names probe the file rules: the extension matches in either case, .aif and .aiff count,
  // .txt does not, and a file in a subfolder of a category is left out.
  for (const char* file : {"B/kick10.wav", "B/Kick2.wav", "B/kick1.WAV", "B/notes.txt", "B/pad.aiff", "B/.wav",
                           "C/x.aif", "a/y.wav", "B/Sub/deeper.wav"})
    disk.touch(file);
  scanLibraryRoots(library, {disk.path()});
  // Code order puts capitals before small letters: 'C' is 0x43 and 'a' is 0x61.
  EXPECT_EQ(categoryNames(), (std::vector<std::string>{"B", "C", "a"}));
  std::vector<std::string> items;
  for (const LibraryItem& item : library.library[0].items) items.push_back(item.name);
  // Runs of digits compare as numbers and case is ignored, so 1, 2, 10 follow each other. ".wav"
  // is all extension, which leaves an empty name that sorts first.
  EXPECT_EQ(items, (std::vector<std::string>{"", "kick1", "Kick2", "kick10", "pad"}));
  EXPECT_EQ(library.library[0].items[1].path, disk.path() / "B/kick1.WAV");
  // Five files in B and one each in C and a.
  EXPECT_EQ(librarySampleCount(library), 7u);
}

TEST_F(Library, ThePoolTakesTheFirst2000FilesCategoryByCategory) {
  for (int category = 0; category < 3; ++category)
    for (int file = 0; file < 1000; ++file)
      disk.touch("C" + std::to_string(category) + "/f" + std::to_string(file) + ".wav");
  scanLibraryRoots(library, {disk.path()});
  ASSERT_EQ(library.folderList.size(), kFolderListLimit);
  // C0 fills places 0 to 999 and C1 places 1000 to 1999, so nothing of C2 gets in.
  EXPECT_EQ(library.folderList[0], disk.path() / "C0/f0.wav");
  EXPECT_EQ(library.folderList[999], disk.path() / "C0/f999.wav");
  EXPECT_EQ(library.folderList[1999], disk.path() / "C1/f999.wav");
  // A rescan leaves a pool that is already full.
  library.folderList = {"/mine.wav"};
  // One entry is enough for the scan to leave the pool alone, although the limit is far off.
  scanLibraryRoots(library, {disk.path()});
  EXPECT_EQ(library.folderList, std::vector<std::filesystem::path>{"/mine.wav"});
}

TEST_F(Library, ItemsByFilterAndIndex) {
  disk.touch("A/1.wav");
  disk.touch("A/2.wav");
  disk.touch("B/3.wav");
  scanLibraryRoots(library, {disk.path()});
  struct Case {
    int filter, index;
    const char* item;  // null: none
    const char* category;
  };
  // A filter of 0 or below runs the index on through all categories: A holds two items, so index 2
  // is the first of B. A filter n above 0 picks category n - 1 and counts inside it.
  const Case cases[] = {
      {0, 0, "1", "A"}, {0, 2, "3", "B"}, {-5, 1, "2", "A"}, {0, 3, nullptr, ""}, {0, -1, nullptr, ""},
      {1, 1, "2", "A"}, {2, 0, "3", "B"}, {2, 1, nullptr, ""}, {3, 0, nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.filter) + "/" + std::to_string(c.index));
    std::string category;
    const LibraryItem* item = libraryItemAt(library, c.filter, c.index, &category);
    if (!c.item) {
      EXPECT_EQ(item, nullptr);
      continue;
    }
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->name, c.item);
    EXPECT_EQ(category, c.category);
  }
}

TEST_F(Library, RootsInTheOrderTheyAreTried) {
  library.hostRoot = disk.path();
  const std::vector<std::filesystem::path> roots = libraryRoots(library);
  // More roots may follow; the first three places are fixed.
  ASSERT_GE(roots.size(), 3u);
  EXPECT_EQ(roots[0], disk.path());
  EXPECT_EQ(roots[1], os::moduleFolder() / "KorvelVesko_Samples");
  EXPECT_EQ(roots[2], os::appDataFolder() / "KorvelAudio" / "VeskoSamples");
}

}  // namespace
