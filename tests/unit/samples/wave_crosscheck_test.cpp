// Every valid fixture decoded by our reader and by libsndfile, a well-kept decoder, gives the same
// frames within one least significant bit of the file's format.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "samples/wave_reader.h"
#include "wave_fixtures.h"

namespace {

// The channel count stays 0 when the file could not be opened, which is how the test notices a
// failure.
struct Decoded {
  int channels = 0;
  int rate = 0;
  std::vector<float> interleaved;
};

Decoded decodeWithSndfile(const std::filesystem::path& path) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  Decoded decoded;
  if (!file) return decoded;
  decoded.channels = info.channels;
  decoded.rate = info.samplerate;
  // libsndfile counts frames, the buffer counts single values: 1500 stereo frames need 3000
  // floats.
  decoded.interleaved.resize(static_cast<std::size_t>(info.frames * info.channels));
  const sf_count_t read = sf_readf_float(file, decoded.interleaved.data(), info.frames);
  // The read may return fewer frames than the header promised. Cutting the buffer to that number
  // keeps zeros that were never read out of the comparison.
  decoded.interleaved.resize(static_cast<std::size_t>(read * info.channels));
  sf_close(file);
  return decoded;
}

struct Case {
  const char* name;
  float lsb;  // one step of the file's format
};

TEST(WaveCrossCheck, OurFramesAreLibsndfilesWithinOneStep) {
  // Signed n-bit samples scaled to -1..1 lie 2^-(n-1) apart, so 16 bits give 2^-15. Float files
  // get no tolerance: both decoders must agree exactly.
  const float k8 = 0x1p-7f, k16 = 0x1p-15f, k24 = 0x1p-23f, k32 = 0x1p-31f, exact = 0.0f;
  const Case cases[] = {
      {"pcm8_mono.wav", k8},
      {"pcm8_stereo.wav", k8},
      {"pcm16_mono.wav", k16},
      {"pcm16_stereo.wav", k16},
      {"pcm24_mono.wav", k24},
      {"pcm24_stereo.wav", k24},
      {"pcm32_mono.wav", k32},
      {"pcm32_stereo.wav", k32},
      {"float32_mono.wav", exact},
      {"float32_stereo.wav", exact},
      {"float64_mono.wav", exact},
      {"float64_stereo.wav", exact},
      {"pcm16_extensible_stereo.wav", k16},
      {"pcm24_extensible_stereo.wav", k24},
      {"pcm32_extensible_stereo.wav", k32},
      {"float32_extensible_stereo.wav", exact},
      {"float64_extensible_stereo.wav", exact},
      {"float32_beyond_full_scale.wav", exact},
      {"pcm16_three_channels.wav", k16},
      {"pcm16_odd_list_chunk.wav", k16},
      {"pcm16_fmt18.wav", k16},
      {"pcm16_rate_8000.wav", k16},
      {"pcm16_rate_384000.wav", k16},
      {"pcm16_truncated_data.wav", k16},
      {"pcm16_60s_markers.wav", k16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WaveSection whole;
    // A limit of 0 switches the section off, so the 60-second file is compared from end to end.
    whole.maxSeconds = 0.0f;
    const PadSample ours = loadedFixture(c.name, whole);
    const Decoded theirs = decodeWithSndfile(waveFixture(c.name));
    // With no open handle, sf_strerror(nullptr) reports why the last open failed.
    ASSERT_GT(theirs.channels, 0) << sf_strerror(nullptr);
    ASSERT_EQ(ours.sampleRate, theirs.rate);
    const auto channels = static_cast<std::size_t>(theirs.channels);
    // This has to hold before the loop, which uses one index for both buffers.
    ASSERT_EQ(ours.left.size(), theirs.interleaved.size() / channels);
    float worst = 0.0f;
    for (std::size_t i = 0; i < ours.left.size(); ++i) {
      // We keep the first two channels and hold values to -1..1.
      const float left = std::clamp(theirs.interleaved[i * channels], -1.0f, 1.0f);
      // A mono file has no second value in its frame, so the right side is compared with the first
      // one again; a third channel is passed over.
      const float right = std::clamp(theirs.interleaved[i * channels + (channels > 1 ? 1 : 0)], -1.0f, 1.0f);
      worst = std::max({worst, std::fabs(ours.left[i] - left), std::fabs(ours.right[i] - right)});
    }
    EXPECT_LE(worst, c.lsb);
  }
}

}  // namespace
