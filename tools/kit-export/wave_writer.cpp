/*
 * Builds a complete stereo float WAV file in memory, a 58-byte header followed by interleaved
 * samples, and writes it out in one call. The put helpers append to the same byte vector, so the
 * order of the calls is the file layout.
 */
#include "wave_writer.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

namespace {

constexpr std::uint16_t kFormatIeeeFloat = 3;
constexpr std::uint16_t kChannels = 2;
constexpr std::uint16_t kBitsPerSample = 32;
// 2 channels * 32 bits / 8 = 8 bytes.
constexpr std::uint32_t kFrameBytes = kChannels * kBitsPerSample / 8;

// Little-endian regardless of the machine.
void putU16(std::vector<unsigned char>& out, std::uint16_t value) {
  out.push_back(static_cast<unsigned char>(value & 0xFF));
  out.push_back(static_cast<unsigned char>(value >> 8));
}

void putU32(std::vector<unsigned char>& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<unsigned char>((value >> shift) & 0xFF));
}

// Copies exactly four characters, without the terminator.
void putTag(std::vector<unsigned char>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

void putFloat(std::vector<unsigned char>& out, float value) {
  std::uint32_t bits = 0;
  // Copies the bit pattern unchanged, so values beyond full scale are not clipped.
  std::memcpy(&bits, &value, sizeof bits);
  putU32(out, bits);
}

}  // namespace

bool writeFloatWave(const std::filesystem::path& path, std::span<const float> left, std::span<const float> right,
                    int sampleRate) {
  // Checked before the file is opened, so a refused call leaves an existing file as it was.
  if (left.size() != right.size() || sampleRate <= 0) return false;
  const auto frames = static_cast<std::uint32_t>(left.size());
  const std::uint32_t dataBytes = frames * kFrameBytes;
  const auto rate = static_cast<std::uint32_t>(sampleRate);

  std::vector<unsigned char> file;
  // 58 = 12 for RIFF and WAVE + 26 for fmt + 12 for fact + 8 for the data chunk's header.
  file.reserve(58 + dataBytes);
  putTag(file, "RIFF");
  // The RIFF size leaves out its own tag and size field, hence 58 - 8 = 50; 100 frames give 850.
  putU32(file, 50 + dataBytes);
  putTag(file, "WAVE");
  putTag(file, "fmt ");
  putU32(file, 18);
  putU16(file, kFormatIeeeFloat);
  putU16(file, kChannels);
  putU32(file, rate);
  putU32(file, rate * kFrameBytes);
  putU16(file, static_cast<std::uint16_t>(kFrameBytes));
  putU16(file, kBitsPerSample);
  putU16(file, 0);  // no extension
  // Non-PCM formats carry their frame count in a fact chunk.
  putTag(file, "fact");
  putU32(file, 4);
  putU32(file, frames);
  putTag(file, "data");
  putU32(file, dataBytes);
  for (std::uint32_t i = 0; i < frames; ++i) {
    putFloat(file, left[i]);
    putFloat(file, right[i]);
  }

  std::ofstream stream(path, std::ios::binary | std::ios::trunc);
  if (!stream) return false;
  stream.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  // Closing flushes the buffer, so a write that fails this late still shows in the returned state.
  stream.close();
  return static_cast<bool>(stream);
}
