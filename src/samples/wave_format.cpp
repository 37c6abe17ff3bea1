/*
 * Turns the start of a RIFF/WAVE source into a WaveLayout or a reason for refusal. readWaveLayout
 * steps from chunk to chunk, keeping the latest format fields, until the first "data" chunk.
 * layoutOf then checks those fields against the bytes present and works out the frame count. The
 * caller's layout is written only when all checks pass, so a refusal leaves it as it was.
 */
#include "samples/wave_format.h"

#include <cstring>

namespace {

constexpr std::uint16_t kTagPcm = 1;
constexpr std::uint16_t kTagFloat = 3;
constexpr std::uint16_t kTagALaw = 6;
constexpr std::uint16_t kTagMuLaw = 7;
constexpr std::uint16_t kTagExtensible = 0xFFFE;
// The fields up to the bit depth take 16 bytes; the extensible form runs to 40, with its SubFormat
// GUID at byte 24.
constexpr std::uint32_t kPlainFormatBytes = 16;
constexpr std::uint32_t kExtensibleFormatBytes = 40;
// The tail every SubFormat GUID of a plain format tag shares: {xxxxxxxx-0000-0010-8000-00AA00389B71}.
constexpr std::uint8_t kSubFormatTail[12] = {0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// Built byte by byte, so neither the alignment of p nor the host's byte order matters.
std::uint16_t u16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::uint32_t u32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
bool isId(const std::uint8_t* p, const char* id) { return std::memcmp(p, id, 4) == 0; }

// The "fmt " fields the reader uses; the defaults stand when no format precedes the data.
struct FormatFields {
  std::uint16_t tag = kTagPcm;
  std::uint16_t channels = 1;
  std::uint32_t sampleRate = 44100;
  std::uint16_t blockAlign = 0;
  std::uint16_t bits = 16;
};

// An extensible format is decoded by its SubFormat; one of an unknown family stays unknown.
bool readFormat(const ByteSource& source, std::uint64_t body, std::uint32_t size, FormatFields& format) {
  std::uint8_t bytes[kExtensibleFormatBytes];
  // A size from 17 to 39 reads just the plain 16 bytes. An extensible tag in such a chunk has no
  // GUID to look at, stays 0xFFFE and ends as compressed in encodingOf.
  const std::uint32_t wanted = size >= kExtensibleFormatBytes ? kExtensibleFormatBytes : kPlainFormatBytes;
  // A short read returns before any field is touched.
  if (readBytes(source, body, bytes, wanted) != wanted) return false;
  format.tag = u16(bytes);
  format.channels = u16(bytes + 2);
  format.sampleRate = u32(bytes + 4);
  format.blockAlign = u16(bytes + 12);
  format.bits = u16(bytes + 14);
  if (format.tag == kTagExtensible && wanted == kExtensibleFormatBytes) {
    const std::uint8_t* guid = bytes + 24;
    // The GUID's first four bytes hold the tag, low byte first: 03 00 00 00 before the shared tail
    // means float. A nonzero upper half or another tail gives tag 0, which encodingOf reports as
    // compressed.
    const bool plainFamily = std::memcmp(guid + 4, kSubFormatTail, sizeof(kSubFormatTail)) == 0 && u16(guid + 2) == 0;
    format.tag = plainFamily ? u16(guid) : 0;
  }
  return true;
}

// Sets encoding only when it returns loaded. The depth is judged per tag: 64 bits is accepted as
// float but refused as PCM.
WaveStatus encodingOf(const FormatFields& format, SampleEncoding& encoding) {
  if (format.tag == kTagALaw || format.tag == kTagMuLaw) return WaveStatus::companded;
  if (format.tag == kTagPcm) {
    switch (format.bits) {
      case 8: encoding = SampleEncoding::pcm8; return WaveStatus::loaded;
      case 16: encoding = SampleEncoding::pcm16; return WaveStatus::loaded;
      case 24: encoding = SampleEncoding::pcm24; return WaveStatus::loaded;
      case 32: encoding = SampleEncoding::pcm32; return WaveStatus::loaded;
      default: return WaveStatus::unsupportedDepth;
    }
  }
  if (format.tag == kTagFloat) {
    if (format.bits == 32) encoding = SampleEncoding::float32;
    else if (format.bits == 64) encoding = SampleEncoding::float64;
    else return WaveStatus::unsupportedDepth;
    return WaveStatus::loaded;
  }
  return WaveStatus::compressed;
}

// The order of the checks matters: nonzero channels and an accepted depth of at least 8 bits make
// frameBytes nonzero before anything is divided by it.
WaveStatus layoutOf(const FormatFields& format, std::uint64_t dataStart, std::uint64_t dataBytes, WaveLayout& layout) {
  if (dataBytes == 0) return WaveStatus::emptyData;
  if (format.channels == 0) return WaveStatus::noChannels;
  if (format.sampleRate < kLowestWaveRate || format.sampleRate > kHighestWaveRate) return WaveStatus::rateOutOfRange;
  SampleEncoding encoding{};
  if (WaveStatus status = encodingOf(format, encoding); status != WaveStatus::loaded) return status;
  const std::uint32_t sampleBytes = format.bits / 8u;
  const std::uint32_t frameBytes = format.channels * sampleBytes;
  // Zero is what a writer that leaves the field out gives; anything else must be the real frame.
  if (format.blockAlign != 0 && format.blockAlign != frameBytes) return WaveStatus::badBlockAlign;
  // A trailing part of a frame is dropped: 1003 bytes at 4 per frame give 250 frames, and 3 bytes
  // alone give none.
  const std::uint64_t frames = dataBytes / frameBytes;
  if (frames == 0) return WaveStatus::emptyData;
  // The rate fits an int because the range check above has bounded it.
  layout = {encoding, format.channels, static_cast<int>(format.sampleRate), sampleBytes, frameBytes, dataStart, frames};
  return WaveStatus::loaded;
}

}  // namespace

// Leaving out a default lets compilers warn when a new status has no text; the return after the
// switch answers values outside the enum.
const char* waveStatusText(WaveStatus status) {
  switch (status) {
    case WaveStatus::loaded: return "LOADED";
    case WaveStatus::cannotOpen: return "CANNOT OPEN THE FILE";
    case WaveStatus::notWave: return "NOT A WAV FILE";
    case WaveStatus::damagedHeader: return "DAMAGED WAV HEADER";
    case WaveStatus::noData: return "NO AUDIO DATA IN THE FILE";
    case WaveStatus::emptyData: return "THE AUDIO DATA IS EMPTY";
    case WaveStatus::noChannels: return "THE FILE HAS NO CHANNELS";
    // The limits are spelled out here, so this text must change along with kLowestWaveRate and
    // kHighestWaveRate.
    case WaveStatus::rateOutOfRange: return "SAMPLE RATE OUTSIDE 8000-384000 HZ";
    case WaveStatus::companded: return "A-LAW AND MU-LAW WAV ARE NOT SUPPORTED";
    case WaveStatus::compressed: return "COMPRESSED WAV IS NOT SUPPORTED";
    case WaveStatus::unsupportedDepth: return "UNSUPPORTED BIT DEPTH";
    case WaveStatus::badBlockAlign: return "DAMAGED WAV FORMAT (BLOCK ALIGN)";
    case WaveStatus::outOfMemory: return "NOT ENOUGH MEMORY FOR THE FILE";
    case WaveStatus::padBusy: return "THE PAD IS BUSY, TRY AGAIN";
  }
  return "";
}

WaveStatus readWaveLayout(const ByteSource& source, WaveLayout& layout) {
  std::uint8_t header[12];
  // The RIFF size in bytes 4 to 7 is not consulted; the walk is bounded by source.size instead.
  if (readBytes(source, 0, header, 12) != 12 || !isId(header, "RIFF") || !isId(header + 8, "WAVE"))
    return WaveStatus::notWave;
  if (source.size <= 12) return WaveStatus::noData;
  FormatFields format;
  std::uint64_t offset = 12;
  while (true) {
    std::uint8_t chunk[8];
    // Between 1 and 7 stray bytes after the last chunk end here as a damaged header, while a walk
    // that lands exactly on the end gives noData.
    if (readBytes(source, offset, chunk, 8) != 8) return WaveStatus::damagedHeader;
    const std::uint32_t size = u32(chunk + 4);
    const std::uint64_t body = offset + 8;
    // The walk ends here, so a format placed after the data is not seen and the defaults or
    // earlier fields apply.
    if (isId(chunk, "data")) {
      // An unfinished recording claims 0xFFFFFFFF bytes or more than the file holds.
      const std::uint64_t present = source.size - body;
      return layoutOf(format, body, size < present ? size : present, layout);
    }
    // Computed in 64 bits, so a size near 4 GiB cannot wrap round and send the walk backwards.
    std::uint64_t next = body + size;
    // A format chunk under 16 bytes is passed over like an unknown chunk, leaving the fields as
    // they stood.
    if (isId(chunk, "fmt ") && size >= kPlainFormatBytes) {
      if (!readFormat(source, body, size, format)) return WaveStatus::damagedHeader;
    } else {
      next += size & 1u;  // RIFF pads odd chunks to an even length
    }
    if (next >= source.size) return WaveStatus::noData;
    offset = next;
  }
}
