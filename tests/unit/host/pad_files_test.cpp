/*
 * Checks how wave files reach the pads: loaded singly, sliced over the whole bank, stepped through
 * in a folder or kit list, or drawn at random from a user folder. A test builds its files in a
 * temporary folder or takes a wave fixture, calls the host functions with the instance, then reads
 * back the pads and the sample library they share. A load also leaves state for later calls, such
 * as the folder to browse and the slicer source, so the order of calls within a test matters. No
 * audio is rendered; an audition shows only as a queued strike.
 */
#include "host/pad_files.h"

#include <gtest/gtest.h>

#include <fstream>

#include "instance_fixture.h"
#include "temporary_folder.h"
#include "wave_fixtures.h"

namespace {

class PadFiles : public InstanceFixture {
 protected:
  TemporaryFolder disk;
  PadChannel& pad(int index) { return instance->engine.pads[index]; }
  SampleLibrary& library() { return instance->library; }
  // Creates the parent folders first, because copy_file does not make them. It also throws if the
  // target already exists, so a test can use each relative path once.
  std::filesystem::path copyFixture(const char* name, const std::filesystem::path& relative) {
    const std::filesystem::path target = disk.path() / relative;
    std::filesystem::create_directories(target.parent_path());
    std::filesystem::copy_file(waveFixture(name), target);
    return target;
  }
  std::uint32_t queuedStrikes(int index) { return pad(index).editorStrikes.written.load(); }
};

TEST_F(PadFiles, ALibraryItemLoadsBrowsesItsFolderAndIsAuditioned) {
  const std::filesystem::path file = copyFixture("pcm16_stereo.wav", "kicks/kick.wav");
  copyFixture("pcm16_mono.wav", "kicks/kick2.wav");
  const float decay = pad(2).decay;
  ASSERT_EQ(loadSampleIntoPad(*instance, 2, file), WaveStatus::loaded);
  EXPECT_EQ(pad(2).sample.sourcePath, file);
  EXPECT_EQ(pad(2).browseFolder, disk.path() / "kicks");
  EXPECT_EQ(library().lastFolder, disk.path() / "kicks");
  EXPECT_EQ(library().folderCache[2].files.size(), 2u);
  EXPECT_EQ(queuedStrikes(2), 1u);
  // The decay was read before the load, so equality shows the file replaced the sound and left the
  // voice alone.
  EXPECT_EQ(pad(2).decay.load(), decay);  // a file keeps the pad's voice
  // Pads count from 0 to 15, so 16 is the first index refused, even with a file that just loaded.
  EXPECT_EQ(loadSampleIntoPad(*instance, 16, file), WaveStatus::cannotOpen);
}

// Tries both entry points with files of different faults: a companded wave and a file that is no
// wave at all. Name, browse folder and strike count must all stay as they were.
TEST_F(PadFiles, ARefusedFileChangesNothing) {
  const std::string name = pad(1).sample.name;
  EXPECT_EQ(loadSampleIntoPad(*instance, 1, waveFixture("alaw.wav")), WaveStatus::companded);
  EXPECT_EQ(loadFileIntoPad(*instance, 1, waveFixture("aiff.aif"), -1.0f, LoadSlicing::none), WaveStatus::notWave);
  EXPECT_EQ(pad(1).sample.name, name);
  EXPECT_TRUE(pad(1).browseFolder.empty());
  EXPECT_EQ(queuedStrikes(1), 0u);
}

TEST_F(PadFiles, AChopModeLoadSlicesTheSectionOntoEveryPad) {
  const std::filesystem::path file = waveFixture("pcm16_60s_markers.wav");
  // Pad 20 does not exist, yet the call succeeds: a chop fills the whole bank, so the index picks
  // no target here.
  ASSERT_EQ(loadFileIntoPad(*instance, 20, file, 30.0f, LoadSlicing::transients), WaveStatus::loaded);
  const SlicerSource& slicer = library().slicerSource;
  EXPECT_TRUE(slicer.active);
  EXPECT_EQ(slicer.path, file);
  EXPECT_EQ(slicer.sectionStart, 30.0f);
  EXPECT_EQ(slicer.duration, 60.0f);
  std::size_t frames = 0;
  for (int index = 0; index < kPadCount; ++index) {
    // Names start with the two-digit pad number: index 8 gives 09_ and index 9 gives 10_.
    EXPECT_EQ(pad(index).sample.name.substr(0, 3), (index < 9 ? "0" : "") + std::to_string(index + 1) + "_");
    EXPECT_EQ(pad(index).sample.sourcePath, file);
    frames += pad(index).sample.left.size();
  }
  // The slices add up to exactly 16 seconds at 44.1 kHz, 705600 frames, so cutting loses no frame
  // of the section.
  EXPECT_EQ(frames, 16u * 44100u);
  ASSERT_EQ(loadFileIntoPad(*instance, 0, file, 30.0f, LoadSlicing::none), WaveStatus::loaded);
  // The reference reads the live library state: one plain load ends the slicer mode.
  EXPECT_FALSE(slicer.active);
}

TEST_F(PadFiles, NextSectionMovesOnAndWrapsNearTheEnd) {
  const std::filesystem::path file = waveFixture("pcm16_60s_markers.wav");
  // With no chop before it there is no section to move on from.
  EXPECT_EQ(nextSlicerSection(*instance, 0), WaveStatus::noData);
  ASSERT_EQ(loadFileIntoPad(*instance, 0, file, 20.0f, LoadSlicing::equal), WaveStatus::loaded);
  ASSERT_EQ(nextSlicerSection(*instance, 0), WaveStatus::loaded);
  EXPECT_EQ(library().slicerSource.sectionStart, 36.0f);
  ASSERT_EQ(nextSlicerSection(*instance, 0), WaveStatus::loaded);
  EXPECT_EQ(library().slicerSource.sectionStart, 44.0f);  // 52 asked, the last 16 s given
  ASSERT_EQ(nextSlicerSection(*instance, 0), WaveStatus::loaded);
  EXPECT_EQ(library().slicerSource.sectionStart, 0.0f);  // 44 + 16 reaches past 60 - 4
  EXPECT_EQ(pad(0).sample.sectionStart, 0.0f);
}

TEST_F(PadFiles, WithNoFolderAnywhereAPadStepsThroughTheKits) {
  ASSERT_TRUE(library().library.empty());
  // One step back lands on kit 319 and one step forward on kit 0, so the list wraps at both ends.
  // Both steps audition the pad.
  ASSERT_TRUE(stepPadSample(*instance, 3, -1));
  EXPECT_EQ(instance->padKit[3], 319);
  ASSERT_TRUE(stepPadSample(*instance, 3, 1));
  EXPECT_EQ(instance->padKit[3], 0);
  EXPECT_EQ(queuedStrikes(3), 2u);
}

TEST_F(PadFiles, SteppingLoadsTheNextFileOfTheFolder) {
  const std::filesystem::path first = copyFixture("pcm16_stereo.wav", "snares/a.wav");
  const std::filesystem::path second = copyFixture("pcm8_mono.wav", "snares/b.wav");
  ASSERT_EQ(loadSampleIntoPad(*instance, 1, first), WaveStatus::loaded);
  ASSERT_TRUE(stepPadSound(*instance, 1, 1));
  EXPECT_EQ(pad(1).sample.sourcePath, second);
  // The folder holds two files, so the second step wraps from b.wav to a.wav.
  ASSERT_TRUE(stepPadSound(*instance, 1, 1));
  EXPECT_EQ(pad(1).sample.sourcePath, first);
}

TEST_F(PadFiles, ARandomKitFromAFolderGivesEveryPadItsVoice) {
  copyFixture("pcm16_stereo.wav", "Kicks/kick.wav");
  copyFixture("pcm24_stereo.wav", "Snares/snare.wav");
  std::filesystem::create_directories(disk.path() / "Hats");
  std::ofstream(disk.path() / "Hats" / "broken hat.wav") << "not audio";
  // Moves pad 4 away from the expected voice first, to a gain of 0.3 with the filter off.
  // Otherwise the checks below could pass without the voice being applied.
  applyParameter(*instance, padParameterIndex(kPadVol, 4), 0.2f, false);
  applyParameter(*instance, padParameterIndex(kPadFltM, 4), 1.0f, false);
  const UserScanResult result = scanUserFolderIntoKit(*instance, disk.path());
  EXPECT_EQ(result.end, UserScanEnd::complete);
  EXPECT_EQ(library().folderList.size(), 3u);
  EXPECT_EQ(pad(0).sample.sourcePath, disk.path() / "Kicks" / "kick.wav");
  EXPECT_EQ(pad(1).sample.sourcePath, disk.path() / "Snares" / "snare.wav");
  // The hat pad's only candidate cannot load: it keeps its sound, and still gets the voice.
  EXPECT_EQ(pad(4).sample.name, "CH: Analog Metallic Hat");
  for (int index : {0, 1, 4}) {
    SCOPED_TRACE(index);
    // The stored value and the engine gain differ by a factor of 1.5: 0.6 is heard as 0.9.
    EXPECT_FLOAT_EQ(instance->params[padParameterIndex(kPadVol, index)], 0.6f);
    EXPECT_FLOAT_EQ(pad(index).volume, 0.9f);
    EXPECT_EQ(pad(index).filterMode.load(), 0);
    EXPECT_FLOAT_EQ(pad(index).cutoff, 20000.0f);
    EXPECT_EQ(pad(index).pan.load(), 0.0f);
    EXPECT_EQ(pad(index).browseFolder, disk.path());
  }
  // With no folders listed there is nothing to draw from, so the call reports failure.
  library().folderList.clear();
  EXPECT_FALSE(buildRandomKit(*instance));
}

TEST_F(PadFiles, TheSlicerBayCommandsChangeTheSlices) {
  ASSERT_EQ(pad(14).sample.sliceCount, 16);
  ASSERT_TRUE(slicerOneShot(*instance, 14));
  EXPECT_EQ(pad(14).sample.sliceCount, 0);
  ASSERT_TRUE(slicerAutoTransient(*instance, 14));
  EXPECT_EQ(pad(14).sample.sliceCount, 16);
  EXPECT_EQ(pad(14).sample.slices[15].end, 75587u);
  const std::vector<float> loop = pad(14).sample.left;
  ASSERT_TRUE(slicerSixteenSlices(*instance, 14));
  // Integer division: 75587 / 16 gives 4724 frames, and the 3 left over are not in this slice.
  EXPECT_EQ(pad(0).sample.left.size(), 75587u / 16u);
  EXPECT_FALSE(slicerOneShot(*instance, 16));
}

}  // namespace
