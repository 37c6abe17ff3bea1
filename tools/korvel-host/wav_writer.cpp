/*
 * Writes float WAV files of unknown length as a stream. openWavWriter writes a header for zero
 * frames, writeWavFrames appends blocks and counts frames, and closeWavWriter overwrites the
 * header with the real sizes. This works because the header's length depends only on the channel
 * count. A write error sets failed, which stops later writes and is reported at the close.
 */
#include "wav_writer.h"

#include <xmmintrin.h>

#include <cerrno>
#include <cstring>

#include "utf8_text.h"

namespace {

constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;
// The float subtype GUID, in its little-endian byte order.
constexpr std::uint8_t kFloatSubtype[16] = {0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                            0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
// The RIFF sizes are 32-bit fields.
constexpr std::uint64_t kRiffLimit = 0xFFFFFFFFull;

void put16(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
  bytes.push_back(static_cast<std::uint8_t>(value & 0xFFu));
  bytes.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFFu));
}

void put32(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
  put16(bytes, value & 0xFFFFu);
  put16(bytes, value >> 16);
}

void putTag(std::vector<std::uint8_t>& bytes, const char* tag) {
  for (int index = 0; index < 4; ++index) bytes.push_back(static_cast<std::uint8_t>(tag[index]));
}

// More than two channels need the extensible format to be read correctly.
std::vector<std::uint8_t> header(int channels, int sampleRate, std::uint32_t frames) {
  bool extensible = channels > 2;
  auto blockAlign = static_cast<std::uint32_t>(channels * 4);
  std::uint32_t dataBytes = frames * blockAlign;
  // 18 bytes is the plain format with an empty extension; 40 adds the 22 bytes of the extensible
  // one.
  std::uint32_t formatBytes = extensible ? 40 : 18;
  std::vector<std::uint8_t> bytes;
  putTag(bytes, "RIFF");
  // Counts everything after this field: "WAVE", then the fmt, fact and data chunks, each with its
  // 8-byte head. An empty stereo file gives 4 + 26 + 12 + 8 = 50, for 58 bytes on disk.
  put32(bytes, 4 + (8 + formatBytes) + 12 + (8 + dataBytes));
  putTag(bytes, "WAVE");
  putTag(bytes, "fmt ");
  put32(bytes, formatBytes);
  put16(bytes, extensible ? kFormatExtensible : kFormatFloat);
  put16(bytes, static_cast<std::uint32_t>(channels));
  put32(bytes, static_cast<std::uint32_t>(sampleRate));
  put32(bytes, static_cast<std::uint32_t>(sampleRate) * blockAlign);
  put16(bytes, blockAlign);
  put16(bytes, 32);
  // The size of the extension: 2 bytes of valid bits, 4 of speaker mask and 16 of subtype.
  put16(bytes, extensible ? 22 : 0);
  if (extensible) {
    put16(bytes, 32);
    put32(bytes, 0);  // no speaker positions: the pins are pad pairs
    for (std::uint8_t byte : kFloatSubtype) bytes.push_back(byte);
  }
  putTag(bytes, "fact");
  put32(bytes, 4);
  put32(bytes, frames);
  putTag(bytes, "data");
  put32(bytes, dataBytes);
  return bytes;
}

// Once a write has failed, later ones are skipped, so callers need not check each block.
bool writeBytes(WavWriter& writer, const void* bytes, size_t size) {
  if (!writer.failed && std::fwrite(bytes, 1, size, writer.file) != size) writer.failed = true;
  return !writer.failed;
}

}  // namespace

bool openWavWriter(WavWriter& writer, const std::string& path, int channels, int sampleRate, std::string& error) {
  writer = {};
  writer.file = openUtf8File(path, "wb");
  if (!writer.file) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  writer.channels = channels;
  writer.sampleRate = sampleRate;
  std::vector<std::uint8_t> bytes = header(channels, sampleRate, 0);
  // A failure here still returns true; it stays in failed until closeWavWriter.
  writeBytes(writer, bytes.data(), bytes.size());
  return true;
}

void writeWavFrames(WavWriter& writer, const float* const* channels, int frames) {
  std::vector<float>& interleaved = writer.interleaved;
  // Shrinking or regrowing within the old capacity allocates nothing, so equal blocks reuse one
  // buffer.
  interleaved.resize(static_cast<size_t>(frames) * static_cast<size_t>(writer.channels));
  int frame = 0;
  if (writer.channels == 2) {
    // The usual stereo file: four frames of both channels per step.
    float* out = interleaved.data();
    for (; frame + 4 <= frames; frame += 4) {
      // Unaligned loads, as the channel pointers may start anywhere. The low unpack gives L0 R0 L1
      // R1, the high one L2 R2 L3 R3.
      const __m128 left = _mm_loadu_ps(channels[0] + frame), right = _mm_loadu_ps(channels[1] + frame);
      _mm_storeu_ps(out + 2 * frame, _mm_unpacklo_ps(left, right));
      _mm_storeu_ps(out + 2 * frame + 4, _mm_unpackhi_ps(left, right));
    }
  }
  // Takes what the stereo loop left, frames 8 and 9 of a block of 10, or the whole block for other
  // channel counts.
  for (; frame < frames; ++frame)
    for (int channel = 0; channel < writer.channels; ++channel)
      interleaved[static_cast<size_t>(frame * writer.channels + channel)] = channels[channel][frame];
  // WAV is little-endian, as are both targets.
  writeBytes(writer, interleaved.data(), interleaved.size() * sizeof(float));
  writer.frames += static_cast<std::uint64_t>(frames);
}

bool closeWavWriter(WavWriter& writer, std::string& error) {
  // Never opened or already closed: false, with error left as it was.
  if (!writer.file) return false;
  std::uint64_t dataBytes = writer.frames * static_cast<std::uint64_t>(writer.channels) * 4u;
  // Reckoned in 64 bits before frames is narrowed to 32 for the header. The 96 covers the largest
  // header, 80 bytes. Stereo takes 8 bytes a frame, so 536870899 frames still fit and one more
  // does not.
  bool tooLong = dataBytes + 96 > kRiffLimit;
  if (!tooLong && !writer.failed) {
    std::vector<std::uint8_t> bytes = header(writer.channels, writer.sampleRate, static_cast<std::uint32_t>(writer.frames));
    // If the seek fails, failed keeps writeBytes from adding a second header at the end of the
    // data.
    if (std::fseek(writer.file, 0, SEEK_SET) != 0) writer.failed = true;
    writeBytes(writer, bytes.data(), bytes.size());
  }
  // Closing flushes buffered data, so it can fail too. It runs even for a file that is too long or
  // already failed, to release the handle.
  if (std::fclose(writer.file) != 0) writer.failed = true;
  writer.file = nullptr;
  if (tooLong) error = "the render is too long for a WAV file (4 GB)";
  else if (writer.failed) error = "writing the WAV file failed (disk full?)";
  return !tooLong && !writer.failed;
}
