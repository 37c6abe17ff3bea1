/*
 * Reads frames from a source in bounded pieces and converts them to two float channels.
 * readWaveFrames clips the request to the layout and loops over read and decode; decode picks the
 * encoding once per piece, so the inner loop has no per-sample switch. The layout must come from a
 * successful readWaveLayout, since its frameBytes is divided by.
 */
#include "samples/wave_frames.h"

#include <cstring>

namespace {

constexpr std::size_t kScratchBytes = 256 * 1024;

// A NaN fails both comparisons and is the one value unequal to itself, so it falls through to 0.
// Compiler options that assume no NaNs would break this.
float unitRange(float x) {
  if (x > 1.0f) return 1.0f;
  if (x < -1.0f) return -1.0f;
  return x == x ? x : 0.0f;
}

template <SampleEncoding encoding>
float decodeSample(const std::uint8_t* p) {
  if constexpr (encoding == SampleEncoding::pcm8) {
    // 8-bit WAV is unsigned around 128: 0 becomes -1, 128 becomes 0 and 255 becomes 0.9921875.
    return static_cast<float>(p[0] - 128) * 0x1p-7f;
  } else if constexpr (encoding == SampleEncoding::pcm16) {
    return static_cast<float>(static_cast<std::int16_t>(p[0] | p[1] << 8)) * 0x1p-15f;
  } else if constexpr (encoding == SampleEncoding::pcm24) {
    // The top byte is taken as signed and carries the sign: FF FF FF gives 65535 | -65536 = -1.
    const std::int32_t value = p[0] | p[1] << 8 | static_cast<std::int8_t>(p[2]) * 65536;
    return static_cast<float>(value) * 0x1p-23f;
  } else if constexpr (encoding == SampleEncoding::pcm32) {
    std::uint32_t bits = static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
    std::int32_t value;
    std::memcpy(&value, &bits, 4);
    // Float rounding takes the largest value, 2147483647, to exactly 1.0, still in range.
    return static_cast<float>(value) * 0x1p-31f;
  } else if constexpr (encoding == SampleEncoding::float32) {
    float value;
    // Copied because p may not be aligned for a float; the bytes are taken in the host's order.
    std::memcpy(&value, p, 4);
    return unitRange(value);
  } else {
    double value;
    std::memcpy(&value, p, 8);
    // Limited before narrowing, since a double beyond float's range has no defined conversion:
    // 1e300 becomes 2, then 1. A NaN passes both tests and unitRange zeroes it.
    return unitRange(static_cast<float>(value > 2.0 ? 2.0 : value < -2.0 ? -2.0 : value));
  }
}

template <SampleEncoding encoding>
void decodeRun(const WaveLayout& layout, const std::uint8_t* bytes, std::size_t frames, float* left, float* right) {
  const std::size_t stride = layout.frameBytes;
  // Zero marks mono, as a real second channel starts at least one byte in. Channels past the
  // second are stepped over by stride.
  const std::size_t second = layout.channels > 1 ? layout.sampleBytes : 0;
  for (std::size_t i = 0; i < frames; ++i, bytes += stride) {
    left[i] = decodeSample<encoding>(bytes);
    right[i] = second ? decodeSample<encoding>(bytes + second) : left[i];
  }
}

void decode(const WaveLayout& layout, const std::uint8_t* bytes, std::size_t frames, float* left, float* right) {
  switch (layout.encoding) {
    case SampleEncoding::pcm8: decodeRun<SampleEncoding::pcm8>(layout, bytes, frames, left, right); break;
    case SampleEncoding::pcm16: decodeRun<SampleEncoding::pcm16>(layout, bytes, frames, left, right); break;
    case SampleEncoding::pcm24: decodeRun<SampleEncoding::pcm24>(layout, bytes, frames, left, right); break;
    case SampleEncoding::pcm32: decodeRun<SampleEncoding::pcm32>(layout, bytes, frames, left, right); break;
    case SampleEncoding::float32: decodeRun<SampleEncoding::float32>(layout, bytes, frames, left, right); break;
    case SampleEncoding::float64: decodeRun<SampleEncoding::float64>(layout, bytes, frames, left, right); break;
  }
}

}  // namespace

std::uint64_t readWaveFrames(const ByteSource& source, const WaveLayout& layout, std::uint64_t first,
                             std::uint64_t count, float* left, float* right, std::vector<std::uint8_t>& scratch) {
  if (first >= layout.frames) return 0;
  // Subtracting avoids overflow in first + count: of 10 frames, first 8 and count 5 leave 2.
  if (count > layout.frames - first) count = layout.frames - first;
  // Never more than the run needs: short files and section probes read a few frames at a time.
  const std::uint64_t most = kScratchBytes / layout.frameBytes > 0 ? kScratchBytes / layout.frameBytes : 1;
  const auto piece = static_cast<std::size_t>(count < most ? count : most);
  // Grows but does not shrink, so a caller can reuse one buffer over many calls.
  if (scratch.size() < piece * layout.frameBytes) scratch.resize(piece * layout.frameBytes);
  std::uint64_t done = 0;
  while (done < count) {
    const std::size_t frames = count - done < piece ? static_cast<std::size_t>(count - done) : piece;
    const std::uint64_t offset = layout.dataStart + (first + done) * layout.frameBytes;
    // The division drops a frame cut off by a short read.
    const std::size_t got = readBytes(source, offset, scratch.data(), frames * layout.frameBytes) / layout.frameBytes;
    decode(layout, scratch.data(), got, left + done, right + done);
    done += got;
    if (got < frames) break;
  }
  return done;
}
