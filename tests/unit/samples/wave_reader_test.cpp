/*
 * Feeds loadWaveFile and readWave with fixture files and with RIFF images built in memory, and
 * checks the frames, the details kept beside them and the status returned. Fixture files cover
 * encodings, odd layouts, refusals and section choice. riffWith, appendChunk and readBytes cover
 * chunk sizes that lie about their content or go beyond a pad's capacity. Where a test compares
 * buffers by index or iterator, it asserts their sizes first.
 */
#include "samples/wave_reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "temporary_folder.h"
#include "wave_fixtures.h"

namespace {

// The name is also the expected sample.name, since the loader keeps the file name with its
// extension.
struct LoadedCase {
  const char* name;
  std::size_t frames;
  int rate;
  float firstLeft, firstRight;  // the generator's first frame: full scale up on the left, down on the right
};

TEST(WaveReader, LoadsEveryEncodingPlainAndExtensible) {
  // Signed PCM reaches -1 exactly but stops one step short of +1: 16 bits end at 32767/32768. For
  // 32 bits that last step is too fine for a float and rounds to 1.0, hence the 1.0f in the table.
  constexpr float k16 = 32767.0f / 32768.0f, k24 = 8388607.0f / 8388608.0f, k8 = 127.0f / 128.0f;
  const LoadedCase cases[] = {
      {"pcm8_stereo.wav", 1500, 44100, k8, -1.0f},
      {"pcm16_stereo.wav", 1500, 44100, k16, -1.0f},
      {"pcm24_stereo.wav", 1500, 44100, k24, -1.0f},
      {"pcm32_stereo.wav", 1500, 44100, 1.0f, -1.0f},
      {"float32_stereo.wav", 1500, 44100, 1.0f, -1.0f},
      {"float64_stereo.wav", 1500, 44100, 1.0f, -1.0f},
      {"pcm16_extensible_stereo.wav", 1500, 48000, k16, -1.0f},
      {"pcm24_extensible_stereo.wav", 1500, 48000, k24, -1.0f},
      {"pcm32_extensible_stereo.wav", 1500, 48000, 1.0f, -1.0f},
      {"float32_extensible_stereo.wav", 1500, 48000, 1.0f, -1.0f},
      {"float64_extensible_stereo.wav", 1500, 48000, 1.0f, -1.0f},
      {"pcm16_three_channels.wav", 1500, 44100, k16, -1.0f},
      {"pcm16_rate_8000.wav", 1500, 8000, k16, k16},
      {"pcm16_rate_384000.wav", 1500, 384000, k16, k16},
  };
  for (const LoadedCase& c : cases) {
    SCOPED_TRACE(c.name);
    PadSample sample;
    ASSERT_EQ(loadWaveFile(sample, waveFixture(c.name)), WaveStatus::loaded);
    EXPECT_EQ(sample.left.size(), c.frames);
    EXPECT_EQ(sample.right.size(), c.frames);
    EXPECT_EQ(sample.sampleRate, c.rate);
    EXPECT_EQ(sample.left[0], c.firstLeft);
    EXPECT_EQ(sample.right[0], c.firstRight);
    // After a load the pristine copies must match the playing channels.
    EXPECT_EQ(sample.pristineLeft, sample.left);
    EXPECT_EQ(sample.pristineRight, sample.right);
    EXPECT_EQ(sample.name, c.name);
    EXPECT_EQ(sample.sourcePath, waveFixture(c.name));
    EXPECT_FALSE(sample.isSectioned);
    EXPECT_EQ(sample.sectionStart, 0.0f);
    EXPECT_FLOAT_EQ(sample.fileDuration, static_cast<float>(c.frames) / static_cast<float>(c.rate));
  }
}

// The extensible files carry the plain files' frames: decoded by their SubFormat, never as noise.
TEST(WaveReader, ExtensibleFilesDecodeAsTheirSubFormat) {
  for (const char* encoding : {"pcm16", "pcm24", "pcm32", "float32", "float64"}) {
    SCOPED_TRACE(encoding);
    const PadSample plain = loadedFixture(std::string(encoding) + "_stereo.wav");
    const PadSample extensible = loadedFixture(std::string(encoding) + "_extensible_stereo.wav");
    // Without this, two empty results would pass as equal.
    ASSERT_EQ(plain.left.size(), 1500u);
    EXPECT_EQ(extensible.left, plain.left);
    EXPECT_EQ(extensible.right, plain.right);
  }
}

TEST(WaveReader, EightBitCodesAndMonoChannels) {
  const PadSample sample = loadedFixture("pcm8_mono.wav");
  ASSERT_EQ(sample.left.size(), 1500u);
  // Eight-bit WAV samples are unsigned around 0x80: (0 - 128) / 128 is -1 and (128 - 128) / 128 is
  // 0.
  EXPECT_EQ(sample.left[1], -1.0f);  // code 0x00
  EXPECT_EQ(sample.left[2], 0.0f);   // code 0x80
  EXPECT_EQ(sample.right, sample.left);
}

TEST(WaveReader, FloatBeyondFullScaleIsClamped) {
  const PadSample loud = loadedFixture("float32_beyond_full_scale.wav");
  const PadSample plain = loadedFixture("float32_stereo.wav");
  ASSERT_EQ(loud.left.size(), plain.left.size());
  int clamped = 0;
  for (std::size_t i = 0; i < loud.left.size(); ++i) {
    // The loud fixture holds the plain frames times 1.8: 0.5 becomes 0.9 and stays, 0.6 becomes
    // 1.08 and must read as 1.
    const float expected = plain.left[i] * 1.8f;
    if (expected > 1.0f || expected < -1.0f) {
      EXPECT_EQ(loud.left[i], expected > 0 ? 1.0f : -1.0f);
      ++clamped;
    } else {
      EXPECT_FLOAT_EQ(loud.left[i], expected);
    }
  }
  // Makes sure the clamping branch was really reached, so the loop cannot pass on quiet material
  // alone.
  EXPECT_GT(clamped, 10);
}

// Layouts that read as another, plainer file: the same frames come out.
TEST(WaveReader, UnusualLayoutsReadAsTheirPlainForm) {
  struct Case {
    const char* name;
    const char* sameAs;
  };
  const Case cases[] = {
      {"pcm16_fmt18.wav", "pcm16_stereo.wav"},           // the extension's 2 bytes are skipped
      {"pcm16_odd_list_chunk.wav", "pcm16_stereo.wav"},  // odd chunks with their pad byte
      {"no_fmt.wav", "pcm16_mono.wav"},                  // 16-bit mono at 44100 Hz
      {"data_before_fmt.wav", "pcm16_mono.wav"},         // a format after the data comes too late
      {"pcm16_unfinished_recording.wav", "pcm16_stereo.wav"},  // data size 0xFFFFFFFF
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PadSample sample = loadedFixture(c.name);
    const PadSample plain = loadedFixture(c.sameAs);
    ASSERT_EQ(sample.left.size(), plain.left.size());
    EXPECT_EQ(sample.left, plain.left);
    EXPECT_EQ(sample.right, plain.right);
    EXPECT_EQ(sample.sampleRate, 44100);
  }
}

TEST(WaveReader, ADataChunkLongerThanTheFileGivesTheFramesPresent) {
  const PadSample truncated = loadedFixture("pcm16_truncated_data.wav");
  const PadSample plain = loadedFixture("pcm16_stereo.wav");
  // 1500 frames of 4 bytes make 6000; 1001 bytes are missing, and of the 4999 left the last 3 are
  // no whole frame, which gives 1249.
  ASSERT_EQ(truncated.left.size(), (6000u - 1001u) / 4u);
  EXPECT_TRUE(std::equal(truncated.left.begin(), truncated.left.end(), plain.left.begin()));
  // The duration follows the frames present, not the size the chunk claims.
  EXPECT_FLOAT_EQ(truncated.fileDuration, 1249.0f / 44100.0f);
}

TEST(WaveReader, ANonAsciiFileNameOpens) {
  PadSample sample;
  ASSERT_EQ(loadWaveFile(sample, nonAsciiWaveFixture()), WaveStatus::loaded);
  EXPECT_EQ(sample.left, loadedFixture("pcm16_stereo.wav").left);
  // Each UTF-16 code unit of the name reduced to its low 7 bits.
  EXPECT_EQ(sample.name.size(), nonAsciiWaveFixture().filename().u16string().size());
  EXPECT_EQ(sample.name.substr(0, 5), "Kick ");
  // 0xD6 is 1101 0110; without its top bit it is 0x56, the letter V.
  EXPECT_EQ(sample.name[5], static_cast<char>(0xD6 & 0x7F));
}

TEST(WaveReader, ARefusedFileLeavesTheSampleAsItWas) {
  struct Case {
    const char* name;
    WaveStatus status;
  };
  const Case cases[] = {
      {"alaw.wav", WaveStatus::companded},
      {"mulaw_extensible.wav", WaveStatus::companded},
      {"adpcm.wav", WaveStatus::compressed},
      {"extensible_unknown_subformat.wav", WaveStatus::compressed},
      {"pcm12.wav", WaveStatus::unsupportedDepth},
      {"float16.wav", WaveStatus::unsupportedDepth},
      {"bad_block_align.wav", WaveStatus::badBlockAlign},
      {"zero_channels.wav", WaveStatus::noChannels},
      {"rate_7999.wav", WaveStatus::rateOutOfRange},
      {"rate_384001.wav", WaveStatus::rateOutOfRange},
      {"empty_data.wav", WaveStatus::emptyData},
      {"no_data.wav", WaveStatus::noData},
      {"huge_chunk_before_data.wav", WaveStatus::noData},
      {"truncated_header.wav", WaveStatus::damagedHeader},
      {"aiff.aif", WaveStatus::notWave},
      {"not_there.wav", WaveStatus::cannotOpen},
      {"", WaveStatus::cannotOpen},  // the fixture folder itself
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The sample starts out loaded, so a refused load that cleared or half filled it would show in
    // the comparisons below.
    PadSample sample = loadedFixture("pcm16_mono.wav");
    const PadSample before = sample;
    EXPECT_EQ(loadWaveFile(sample, waveFixture(c.name)), c.status);
    EXPECT_EQ(sample.name, before.name);
    EXPECT_EQ(sample.sourcePath, before.sourcePath);
    EXPECT_EQ(sample.left, before.left);
    EXPECT_EQ(sample.right, before.right);
    EXPECT_EQ(sample.sampleRate, before.sampleRate);
    // Each refusal in the table also needs a text to show.
    EXPECT_STRNE(waveStatusText(c.status), "");
  }
}

// A project may name anything: a pipe must be refused at once, not waited on for a writer.
TEST(WaveReader, APipeIsRefusedWithoutWaiting) {
  TemporaryFolder disk;
  const std::filesystem::path pipe = disk.path() / "pipe.wav";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  PadSample sample;
  EXPECT_EQ(loadWaveFile(sample, pipe), WaveStatus::cannotOpen);
}

// Puts the 12-byte RIFF header before the chunks, so the first chunk starts at byte 12. The
// header's own size field stays 0, so these tests also need a reader that does not stop at that
// size.
std::vector<std::uint8_t> riffWith(const std::vector<std::uint8_t>& chunks) {
  static const std::uint8_t header[12] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
  std::vector<std::uint8_t> bytes(12 + chunks.size());
  std::copy(std::begin(header), std::end(header), bytes.begin());
  std::copy(chunks.begin(), chunks.end(), bytes.begin() + 12);
  return bytes;
}

// The claimed size and the bytes really appended are separate, so a chunk can promise more than it
// holds. With 0 body bytes the caller appends the body itself. No pad byte is added after an odd
// body.
void appendChunk(std::vector<std::uint8_t>& bytes, const char* id, std::uint32_t size, std::size_t bodyBytes) {
  bytes.insert(bytes.end(), id, id + 4);
  // RIFF sizes are little-endian, lowest byte first: 64 is written as 40 00 00 00.
  for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<std::uint8_t>(size >> shift));
  bytes.insert(bytes.end(), bodyBytes, 0x11);
}

// The reader gets a pointer into the vector, so bytes must not be resized while readWave runs.
WaveStatus readBytes(std::vector<std::uint8_t>& bytes, PadSample& sample, const WaveSection& section = {}) {
  MemoryBytes memory{bytes.data(), bytes.size()};
  return readWave(memoryByteSource(memory), section, sample);
}

// A size that a 32-bit offset would wrap back onto the chunk itself ends the walk instead.
TEST(WaveReader, EveryChunkStepMovesForwardInsideTheFile) {
  // The junk body starts at byte 20. In 32 bits, 20 + 0xFFFFFFF8 wraps to 12, the junk chunk
  // itself, and the walk would never end; 0xFFFFFFF7 gets there through its pad byte. The other
  // two sizes lie on either side of the signed 32-bit limit.
  for (std::uint32_t size : {0xFFFFFFF8u, 0xFFFFFFF7u, 0x7FFFFFFFu, 0x80000000u}) {
    SCOPED_TRACE(size);
    std::vector<std::uint8_t> chunks;
    appendChunk(chunks, "junk", size, 0);
    appendChunk(chunks, "data", 64, 64);
    std::vector<std::uint8_t> bytes = riffWith(chunks);
    PadSample sample;
    EXPECT_EQ(readBytes(bytes, sample), WaveStatus::noData);
  }
}

// 65535 channels of 32 bits claiming 4 GB of data: the buffers follow the two frames present.
TEST(WaveReader, BuffersAreSizedFromTheBytesPresent) {
  std::vector<std::uint8_t> chunks;
  appendChunk(chunks, "fmt ", 16, 0);
  // Little-endian fields: format 1 (PCM), 65535 channels, 44100 Hz, byte rate 0, block align
  // 65532, 32 bits. A true frame takes 65535 * 4 = 262140 bytes, which does not fit the 16-bit
  // block align; 65532 is what its low 16 bits leave.
  const std::uint8_t format[16] = {1, 0, 0xFF, 0xFF, 0x44, 0xAC, 0, 0, 0, 0, 0, 0, 0xFC, 0xFF, 32, 0};
  chunks.insert(chunks.end(), format, format + 16);
  // The body has two whole frames and 100 bytes over, too few for a third.
  appendChunk(chunks, "data", 0xFFFFFFFFu, 2 * 65535 * 4 + 100);
  std::vector<std::uint8_t> bytes = riffWith(chunks);
  PadSample sample;
  EXPECT_EQ(readBytes(bytes, sample), WaveStatus::badBlockAlign);  // 65532 is no frame of 65535 channels
  // 12 bytes of RIFF header, 8 of chunk header, then 12 into the format body, where the block
  // align sits.
  bytes[12 + 8 + 12] = 0;  // block align 0: left out, the frame size follows from the format
  bytes[12 + 8 + 13] = 0;
  ASSERT_EQ(readBytes(bytes, sample), WaveStatus::loaded);
  EXPECT_EQ(sample.left.size(), 2u);
  // Four filler bytes 0x11 form one 32-bit sample, scaled by 2^-31 to about 0.133.
  EXPECT_EQ(sample.left[0], static_cast<float>(0x11111111) * 0x1p-31f);
}

// Without a section limit a file is still cut after 6,200,000 frames.
TEST(WaveReader, AnUnlimitedLoadStopsAtTheMostFramesAPadHolds) {
  std::vector<std::uint8_t> chunks;
  appendChunk(chunks, "fmt ", 16, 0);
  const std::uint8_t format[16] = {1, 0, 1, 0, 0x40, 0x1F, 0, 0, 0x40, 0x1F, 0, 0, 1, 0, 8, 0};  // 8-bit mono 8000 Hz
  chunks.insert(chunks.end(), format, format + 16);
  // One byte per frame, so this is 100,000 frames more than a pad holds.
  appendChunk(chunks, "data", 6300000, 6300000);
  std::vector<std::uint8_t> bytes = riffWith(chunks);
  PadSample sample;
  WaveSection unlimited;
  // Half a second counts as no limit: taken literally it would stop after 4000 frames at 8000 Hz.
  unlimited.maxSeconds = 0.5f;
  ASSERT_EQ(readBytes(bytes, sample, unlimited), WaveStatus::loaded);
  EXPECT_EQ(sample.left.size(), kMostLoadedFrames);
  EXPECT_FALSE(sample.isSectioned);
  // The cut does not shorten the reported duration: it stays 787.5 s, though 775 s are loaded.
  EXPECT_FLOAT_EQ(sample.fileDuration, 6300000.0f / 8000.0f);
}

// Loads parts of a 60-second fixture. The helpers set one field of WaveSection and leave the
// others at their defaults, so the default section length applies unless limitedTo changes it.
class LongFile : public ::testing::Test {
 protected:
  static constexpr int kRate = 44100;
  // The default section is 16 seconds long, 705,600 frames at this rate.
  static constexpr std::size_t kSection = 16 * kRate;
  PadSample load(const WaveSection& section) { return loadedFixture("pcm16_60s_markers.wav", section); }
  static WaveSection startingAt(float seconds) {
    WaveSection section;
    section.startSeconds = seconds;
    return section;
  }
  static WaveSection limitedTo(float seconds) {
    WaveSection section;
    section.maxSeconds = seconds;
    return section;
  }
};

TEST_F(LongFile, AGivenStartIsKeptWithinTheFile) {
  struct Case {
    float start;
    float sectionStart;
  };
  // The last start that leaves a full section is 60 - 16 = 44 s, so 50 is pulled back to 44. 1e30
  // seconds is more frames than a 64-bit integer can count and must still end at 44.
  for (const Case& c : {Case{0.0f, 0.0f}, Case{10.0f, 10.0f}, Case{50.0f, 44.0f}, Case{1e30f, 44.0f}}) {
    SCOPED_TRACE(c.start);
    const PadSample sample = load(startingAt(c.start));
    ASSERT_EQ(sample.left.size(), kSection);
    EXPECT_TRUE(sample.isSectioned);
    EXPECT_EQ(sample.sectionStart, c.sectionStart);
    EXPECT_EQ(sample.fileDuration, 60.0f);
    EXPECT_EQ(sample.origin.sectionFrame, static_cast<std::uint64_t>(c.sectionStart) * kRate);
    // The marker of second n sits at n + 0.25 s, valued n / 64 on the left and -n / 64 on the right.
    const std::size_t marker = kRate / 4;
    // The section starts on a whole second n, so that second's marker lies at frame 11025 of the
    // loaded part: for a start at 44 s it is 44 / 64 = 0.6875. Sixty-fourths are exact in 16 bits,
    // which allows an exact comparison.
    EXPECT_EQ(sample.left[marker], c.sectionStart / 64.0f);
    EXPECT_EQ(sample.right[marker], -c.sectionStart / 64.0f);
  }
}

TEST_F(LongFile, TheAutomaticSectionStartsWhereTheFileIsLiveliest) {
  // No start is given here, so the loader chooses one.
  const PadSample sample = load({});
  ASSERT_EQ(sample.left.size(), kSection);
  EXPECT_EQ(sample.sectionStart, 20.0f);  // the loud stretch runs from 20 s to 40 s
  EXPECT_EQ(sample.origin.sectionFrame, 20u * kRate);
}

TEST_F(LongFile, AnExactStartFrameIsTakenAsItIs) {
  // The whole file serves as the reference for the section below.
  const PadSample all = load(limitedTo(0.0f));
  ASSERT_EQ(all.left.size(), 60u * kRate);
  EXPECT_FALSE(all.isSectioned);
  WaveSection exact;
  // About 27.99 s, deliberately not on a whole second: a start rounded by even one frame would
  // fail the comparison with the full load.
  exact.startFrame = 1234567;
  const PadSample sample = load(exact);
  ASSERT_EQ(sample.left.size(), kSection);
  EXPECT_EQ(sample.origin.sectionFrame, 1234567u);
  EXPECT_TRUE(std::equal(sample.left.begin(), sample.left.end(), all.left.begin() + 1234567));
}

TEST_F(LongFile, ALongEnoughLimitLoadsTheWholeFile) {
  // The limit is longer than the 60 seconds there are, so nothing is cut and the section start
  // stays 0.
  const PadSample sample = load(limitedTo(61.0f));
  EXPECT_EQ(sample.left.size(), 60u * kRate);
  EXPECT_FALSE(sample.isSectioned);
  EXPECT_EQ(sample.sectionStart, 0.0f);
}

}  // namespace
