/*
 * Saves an engine's pads as project text, restores them into a second engine and compares the two,
 * so a sound loaded from a file must come back with its section, cut, fade and slices. The other
 * tests skip the text and hand records straight to the restore, which lets them name a file that
 * is gone or ranges that no longer fit. Where a kit sound is on the pad first, the restore works
 * on top of it.
 */
#include "samples/pad_file_reload.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/pad_install.h"
#include "samples/chop.h"
#include "samples/file_names.h"
#include "samples/pad_loading.h"
#include "wave_fixtures.h"

namespace {

class PadFileReload : public ::testing::Test {
 protected:
  std::unique_ptr<Engine> engine = freshEngine();
  SampleLibrary library;

  static std::unique_ptr<Engine> freshEngine() {
    auto made = std::make_unique<Engine>();
    constructEngine(*made);
    return made;
  }
  // A failed ASSERT leaves only this helper, not the test that called it, so the test would go on
  // with the pad not loaded.
  void install(Engine& target, int pad, PadSample sound) { ASSERT_TRUE(installLoadedSample(target, pad, sound)); }
  // A computed sound, as a kit would leave on the pad.
  void installKitSound(Engine& target, int pad) {
    PreparedSample kit;
    kit.name = "BD: Kit";
    kit.left.assign(1000, 0.25f);
    kit.right = kit.left;
    kit.sampleRate = 44100;
    ASSERT_TRUE(installPadSound(target, pad, kit, 0));
  }
  // What the project keeps, through its text, into another instance's engine.
  std::unique_ptr<Engine> reopened() {
    std::string text;
    appendPadFilesText(*engine, library, text);
    std::unique_ptr<Engine> other = freshEngine();
    // With a kit sound on every pad, one that the restore passes over holds something clearly
    // different from the file's sound. The restore has to come second, since a kit sound installed
    // later would replace what it loaded.
    for (int pad = 0; pad < kPadCount; ++pad) installKitSound(*other, pad);
    restorePadFilesText(*other, library, text.data(), text.size());
    return other;
  }
};

// Samples are compared by exact float equality, so a reload has to repeat the load, cut and fade
// value for value. The slice counts are asserted before the loop because k indexes both arrays.
void expectSameSound(const PadSample& a, const PadSample& b) {
  EXPECT_EQ(a.name, b.name);
  EXPECT_EQ(a.sourcePath, b.sourcePath);
  EXPECT_EQ(a.left, b.left);
  EXPECT_EQ(a.right, b.right);
  EXPECT_EQ(a.pristineLeft, b.pristineLeft);
  EXPECT_EQ(a.sampleRate, b.sampleRate);
  EXPECT_EQ(a.isLoop, b.isLoop);
  EXPECT_EQ(a.sectionStart, b.sectionStart);
  EXPECT_EQ(a.isSectioned, b.isSectioned);
  EXPECT_EQ(a.origin.sectionFrame, b.origin.sectionFrame);
  EXPECT_EQ(a.origin.cut.start, b.origin.cut.start);
  EXPECT_EQ(a.origin.cut.end, b.origin.cut.end);
  EXPECT_EQ(a.origin.fadeFrames, b.origin.fadeFrames);
  ASSERT_EQ(a.sliceCount, b.sliceCount);
  for (int k = 0; k < a.sliceCount; ++k) {
    EXPECT_EQ(a.slices[k].start, b.slices[k].start);
    EXPECT_EQ(a.slices[k].end, b.slices[k].end);
  }
}

// The pads take different routes to a file: a late section, a loop with transient slices, one
// piece of its chop, a plain load, and a non-ASCII path that the text must escape and give back.
TEST_F(PadFileReload, AReopenedProjectLoadsTheSameSounds) {
  WaveSection fifty;
  fifty.startSeconds = 50.0f;
  install(*engine, 0, loadedFixture("pcm16_60s_markers.wav", fifty));
  PadSample loop;
  ASSERT_EQ(prepareFileSound(waveFixture("pcm16_60s_markers.wav"), 12.5f, LoadSlicing::transients, loop), WaveStatus::loaded);
  auto plan = std::make_unique<ChopPlan>();
  ASSERT_TRUE(planChop(loop, *plan));
  install(*engine, 5, loop);
  // This piece comes from the same file as the loop on pad 5, so the recorded numbers, not the
  // path, must tell the two apart after a reload.
  install(*engine, 7, plan->sounds[7]);
  install(*engine, 9, loadedFixture("pcm24_extensible_stereo.wav"));
  PadSample named;
  ASSERT_EQ(loadWaveFile(named, nonAsciiWaveFixture()), WaveStatus::loaded);
  install(*engine, 11, named);
  installKitSound(*engine, 2);

  const std::unique_ptr<Engine> other = reopened();
  for (int pad : {0, 5, 7, 9, 11}) {
    SCOPED_TRACE(pad);
    expectSameSound(other->pads[pad].sample, engine->pads[pad].sample);
  }
  EXPECT_EQ(other->pads[2].sample.name, "BD: Kit");  // no file, no record: the kit sound stays
}

TEST_F(PadFileReload, AMissingFileKeepsTheKitSoundAndItsPlaceInTheProject) {
  PadFileRecord records[kRecordPads];
  records[4].path = utf8Path(waveFixture("gone.wav"));
  records[4].sectionFrame = 44100;
  records[4].sliceCount = 1;
  records[4].slices[0] = {0, 500};
  installKitSound(*engine, 4);
  restorePadFiles(*engine, library, records);
  PadSample& sample = engine->pads[4].sample;
  EXPECT_EQ(sample.name, "MISSING: gone.wav");
  EXPECT_TRUE(sample.fileMissing);
  EXPECT_EQ(sample.left, std::vector<float>(1000, 0.25f));
  // The recorded slice {0, 500} counts frames of the absent file, so it is not laid over the kit
  // sound, although the kit's 1000 frames would have room for it.
  EXPECT_EQ(sample.sliceCount, 0);

  // Saved again, edited or not, the project still names the file, cut and slices included.
  sample.left[0] = 0.5f;
  PadFileRecord kept[kRecordPads];
  // The record cannot be rebuilt from what the pad holds: the pad shows no slices here, while the
  // collected record must still have one.
  collectPadFileRecords(*engine, library, kept);
  EXPECT_EQ(kept[4].path, records[4].path);
  EXPECT_EQ(kept[4].sectionFrame, 44100u);
  EXPECT_EQ(kept[4].sliceCount, 1);
  EXPECT_EQ(kept[4].slices[0].end, 500u);

  // A new sound on the pad replaces the missing file.
  installKitSound(*engine, 4);
  collectPadFileRecords(*engine, library, kept);
  EXPECT_TRUE(kept[4].path.empty());
}

TEST_F(PadFileReload, RecordedRangesAreKeptInsideAFileThatChanged) {
  PadFileRecord records[kRecordPads];
  records[1].path = utf8Path(waveFixture("pcm16_stereo.wav"));  // 1500 frames
  records[1].cut = {1000, 3000};
  records[1].fadeFrames = 5000;
  records[1].sliceCount = 2;
  records[1].slices[0] = {0, 400};
  records[1].slices[1] = {600, 2000};
  records[3] = records[1];
  // This cut starts at 2000, past the file's last frame 1499, so clamping its end could not leave
  // a single frame.
  records[3].cut = {2000, 3000};
  records[3].sliceCount = 0;
  restorePadFiles(*engine, library, records);
  const PadSample& cut = engine->pads[1].sample;
  ASSERT_EQ(cut.left.size(), 500u);  // frames 1000..1500
  // The recorded 5000 would outlast the sound; 125 is a quarter of the 500 frames left.
  EXPECT_EQ(cut.origin.fadeFrames, 125u);
  // Pad index 1 is shown as 02, followed by the first ten characters of the file's name.
  EXPECT_EQ(cut.name, "02_pcm16_ster");
  ASSERT_EQ(cut.sliceCount, 1);  // the second slice starts beyond the cut
  EXPECT_EQ(cut.slices[0].end, 400u);
  EXPECT_EQ(engine->pads[3].sample.left.size(), 1500u);  // a cut beyond the file: all of it
}

}  // namespace
