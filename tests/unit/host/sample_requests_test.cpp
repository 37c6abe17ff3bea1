/*
 * Sends sample requests through the effect's dispatcher as effVendorSpecific calls and checks the
 * return value, the reply text and the pads of the instance behind it. The handler writes its
 * reply into the caller's SampleRequest, so each test reads it there after the call. Paths are
 * passed as bare pointers, so the strings behind them must outlive the call.
 */
#include "host/sample_requests.h"

#include <gtest/gtest.h>

#include <cstring>

#include "hosted_effect.h"
#include "shared/vendor_requests.h"
#include "temporary_folder.h"
#include "wave_fixtures.h"

namespace {

class SampleRequests : public HostedEffectFixture {
 protected:
  // The defaults form a valid call, so a test can spoil the code or the size alone.
  VstIntPtr send(SampleRequest& request, VstInt32 index = kSampleRequestCode, VstIntPtr size = sizeof(SampleRequest)) {
    return effect->dispatcher(effect, effVendorSpecific, index, size, &request, 0.0f);
  }
};

TEST_F(SampleRequests, OthersVendorRequestsAreNotOurs) {
  SampleRequest request{kRequestLoadFile, 0, -1.0f, 0, "/x.wav", "untouched"};
  EXPECT_EQ(send(request, 0x73744341), 0);
  EXPECT_EQ(send(request, kSampleRequestCode, 8), 0);
  EXPECT_STREQ(request.reply, "untouched");
  // Calls the dispatcher directly because send can't pass a null request.
  EXPECT_EQ(effect->dispatcher(effect, effVendorSpecific, kSampleRequestCode, sizeof(SampleRequest), nullptr, 0.0f), 0);
}

TEST_F(SampleRequests, LoadsOntoAPadAndSaysWhyNot) {
  const std::string file = waveFixture("pcm16_60s_markers.wav").string();
  SampleRequest load{kRequestLoadFile, 2, 50.0f, 0, file.c_str(), {}};
  ASSERT_EQ(send(load), 1);
  EXPECT_STREQ(load.reply, "LOADED");
  // The section starts at 44, not at the 50 asked for: the position sent picks a section and is
  // not its start.
  EXPECT_EQ(instance->engine.pads[2].sample.sectionStart, 44.0f);
  EXPECT_EQ(instance->engine.pads[2].browseFolder, waveFixture("x").parent_path());

  const std::string refused = waveFixture("adpcm.wav").string();
  SampleRequest compressed{kRequestLoadFile, 2, -1.0f, 0, refused.c_str(), {}};
  EXPECT_EQ(send(compressed), 0);
  EXPECT_STREQ(compressed.reply, "COMPRESSED WAV IS NOT SUPPORTED");
  // Pads run from 0 to 15, so 16 is the first number out of range.
  SampleRequest noPad{kRequestLoadFile, 16, -1.0f, 0, file.c_str(), {}};
  EXPECT_EQ(send(noPad), 0);
  EXPECT_STREQ(noPad.reply, "NO SUCH PAD");
  SampleRequest noPath{kRequestLoadFile, 0, -1.0f, 0, nullptr, {}};
  EXPECT_EQ(send(noPath), 0);
  // The bytes FF and FE never occur in valid UTF-8.
  SampleRequest badText{kRequestLoadFile, 0, -1.0f, 0, "/\xff\xfe.wav", {}};
  EXPECT_EQ(send(badText), 0);
}

TEST_F(SampleRequests, ALibraryRootAndAStepIntoIt) {
  TemporaryFolder disk;
  std::filesystem::create_directories(disk.path() / "02_Snares");
  std::filesystem::copy_file(waveFixture("pcm16_stereo.wav"), disk.path() / "02_Snares" / "snare.wav");
  const std::string root = disk.path().string();
  SampleRequest library{kRequestLibraryRoot, 0, -1.0f, 0, root.c_str(), {}};
  ASSERT_EQ(send(library), 1);
  // The root must be set first. It holds a single sample, so the step can land only on that file.
  SampleRequest step{kRequestStepPad, 1, -1.0f, 1, nullptr, {}};
  ASSERT_EQ(send(step), 1);
  EXPECT_EQ(instance->engine.pads[1].sample.sourcePath, disk.path() / "02_Snares" / "snare.wav");
  SampleRequest nowhere{kRequestLibraryRoot, 0, -1.0f, 0, "/no/such/folder", {}};
  EXPECT_EQ(send(nowhere), 0);
  EXPECT_STREQ(nowhere.reply, "NO CATEGORY FOLDERS THERE");
}

}  // namespace
