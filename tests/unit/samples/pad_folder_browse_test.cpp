/*
 * Checks which folder a pad browses, which file a step forwards or backwards chooses there, and
 * what position the display shows. The fixture creates real files on disk, and each test sets the
 * pad's file, its browse folder or the library's folders before asking. When no folder offers
 * files directly, the step falls back to a category folder, to the next kit, or to nothing.
 */
#include "samples/pad_folder_browse.h"

#include <gtest/gtest.h>

#include <memory>

#include "temporary_folder.h"

namespace {

class PadFolders : public ::testing::Test {
 protected:
  TemporaryFolder disk;
  SampleLibrary library;
  std::unique_ptr<PadChannel> pad = std::make_unique<PadChannel>();

  void SetUp() override {
    // The three names show the order of the listing: k2 comes before k10, where plain character
    // order would put k10 straight after k1.
    for (const char* file : {"kicks/k1.wav", "kicks/k2.wav", "kicks/k10.wav"}) disk.touch(file);
  }
  std::filesystem::path at(const char* relative) const { return disk.path() / relative; }
};

// Each step sets a stronger source and leaves the weaker ones in place, so every check also shows
// that the new one wins over those before it.
TEST_F(PadFolders, ThePadBrowsesItsFileFolderFirst) {
  library.lastFolder = "/last";
  EXPECT_EQ(padBrowseFolder(library, *pad), "/last");
  library.folderListRoot = "/pool";
  EXPECT_EQ(padBrowseFolder(library, *pad), "/pool");
  pad->browseFolder = "/browsed";
  EXPECT_EQ(padBrowseFolder(library, *pad), "/browsed");
  pad->sample.sourcePath = at("kicks/k2.wav");
  EXPECT_EQ(padBrowseFolder(library, *pad), at("kicks"));
}

TEST_F(PadFolders, StepsWrapRoundTheFolder) {
  struct Case {
    const char* from;  // null: the pad holds no file of the folder
    int direction;
    const char* to;
  };
  const Case cases[] = {
      {"kicks/k1.wav", 1, "kicks/k2.wav"},  {"kicks/k10.wav", 1, "kicks/k1.wav"},
      {"kicks/k1.wav", -1, "kicks/k10.wav"}, {"kicks/K2.WAV", 1, "kicks/k10.wav"},  // matched in any case
      {nullptr, 1, "kicks/k1.wav"},          {nullptr, -1, "kicks/k10.wav"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from ? c.from : "elsewhere") + " " + std::to_string(c.direction));
    // Without a file the path is empty, and the browse folder alone leads to kicks. A step
    // forwards then enters at the first file and a step backwards at the last.
    pad->sample.sourcePath = c.from ? at(c.from) : std::filesystem::path();
    pad->browseFolder = at("kicks");
    const PadStep step = choosePadStep(library, *pad, 0, c.direction);
    EXPECT_EQ(step.kind, PadStep::file);
    EXPECT_EQ(step.path, at(c.to));
    EXPECT_EQ(step.folder, at("kicks"));
  }
}

TEST_F(PadFolders, APositionForTheDisplay) {
  pad->sample.name = "BD: Sound";
  EXPECT_EQ(padFolderPosition(library, *pad, 0).name, "BD: Sound");
  pad->sample.sourcePath = at("kicks/k10.wav");
  PadFolderPosition position = padFolderPosition(library, *pad, 0);
  // Positions count from 1, so the third of three files is 3.
  EXPECT_EQ(position.position, 3);
  EXPECT_EQ(position.count, 3);
  EXPECT_EQ(position.name, "k10.wav");
  EXPECT_TRUE(position.found);
  // The file is gone but its folder is still listed, so the display falls back to the first file
  // there.
  pad->sample.sourcePath = at("kicks/gone.wav");
  position = padFolderPosition(library, *pad, 0);
  EXPECT_EQ(position.position, 1);
  EXPECT_EQ(position.name, "k1.wav");
  // Pad indexes end at 15; for 16 the count is 0 even though the folder holds three files.
  EXPECT_EQ(padFolderPosition(library, *pad, 16).count, 0);
}

// A library root holds category folders, no files: a pad browsing it steps into its category.
TEST_F(PadFolders, APadWithoutFilesToBrowseStepsIntoItsCategory) {
  disk.touch("lib/01_Kicks/kick.wav");
  disk.touch("lib/02_Snares/snare.wav");
  scanLibraryRoots(library, {at("lib")});
  ASSERT_EQ(library.folderListRoot, at("lib"));
  // The third argument is the pad index: pad 1 goes to the snares although the kicks folder sorts
  // first.
  EXPECT_EQ(choosePadStep(library, *pad, 1, 1).path, at("lib/02_Snares/snare.wav"));
  // No category of that name: the first category.
  EXPECT_EQ(choosePadStep(library, *pad, 2, 1).path, at("lib/01_Kicks/kick.wav"));
}

TEST_F(PadFolders, WithNothingToBrowseThePadStepsThroughTheKits) {
  EXPECT_EQ(choosePadStep(library, *pad, 0, 1).kind, PadStep::nextStudioKit);
  // This folder is never created. Having it set is enough to rule out the step to the next kit, so
  // the result is nothing.
  pad->browseFolder = at("empty");
  EXPECT_EQ(choosePadStep(library, *pad, 0, 1).kind, PadStep::nothing);
  EXPECT_EQ(choosePadStep(library, *pad, 16, 1).kind, PadStep::nothing);
}

}  // namespace
