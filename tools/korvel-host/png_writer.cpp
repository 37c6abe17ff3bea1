/*
 * Encodes a Picture in memory as PNG or BMP and writes the bytes to a file. For PNG, encodePng
 * filters the rows into one byte stream, deflate compresses it into a zlib stream, and putChunk
 * wraps the header, the data and the end marker with lengths and checksums. Inside deflate,
 * matches and literals go through putLength, putDistance and putLiteral into one BitWriter, which
 * carries unfinished bytes from one code to the next. The encoders expect pixels to hold width
 * times height entries.
 */
#include "png_writer.h"

#include <array>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kWindow = 32768;
constexpr int kHashBits = 15;
constexpr int kMinMatch = 3;
constexpr int kMaxMatch = 258;
constexpr int kChainLimit = 16;  // match candidates tried per position: size against time

// Table-driven CRC-32, one byte per step. The inversions at both ends cancel between calls, so
// passing an earlier result as crc continues the checksum over further data.
std::uint32_t crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  crc = ~crc;
  for (std::size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

// Collects bits in an accumulator and sends out whole bytes. At most 7 bits wait between calls, so
// the longest field here, 13 bits, fits easily in 32. A value must not have bits beyond its
// length, or they would spill into the next field. After put(1, 1) and put(1, 2), bits is 3 and
// count is 3.
struct BitWriter {
  std::vector<std::uint8_t>& out;
  std::uint32_t bits = 0;
  int count = 0;
  void put(std::uint32_t value, int length) {  // least significant bit first
    bits |= value << count;
    count += length;
    while (count >= 8) {
      out.push_back(static_cast<std::uint8_t>(bits));
      bits >>= 8;
      count -= 8;
    }
  }
  void putReversed(std::uint32_t code, int length) {  // Huffman codes go most significant bit first
    std::uint32_t reversed = 0;
    for (int i = 0; i < length; ++i) reversed |= ((code >> i) & 1) << (length - 1 - i);
    put(reversed, length);
  }
  // Pads the last partial byte with zero bits. The checksum after the compressed data must start
  // on a byte boundary, so this has to run first.
  void flush() {
    if (count > 0) out.push_back(static_cast<std::uint8_t>(bits));
    bits = 0;
    count = 0;
  }
};

// The fixed Huffman code for literals 0 to 255, the end mark 256 and the length symbols from 257.
// Each range has its own code length and first code: symbol 65 is sent as 0x71 in 8 bits, symbol
// 256 as seven zero bits.
void putLiteral(BitWriter& writer, int symbol) {
  if (symbol < 144) writer.putReversed(0x30 + symbol, 8);
  else if (symbol < 256) writer.putReversed(0x190 + symbol - 144, 9);
  else if (symbol < 280) writer.putReversed(symbol - 256, 7);
  else writer.putReversed(0xC0 + symbol - 280, 8);
}

// Sends the symbol of the largest base not above length, then the remainder as extra bits. Length
// 20 uses base 19 at index 12, so symbol 269 and a remainder of 1 in 2 bits. Length must be 3 to
// 258.
void putLength(BitWriter& writer, int length) {
  static constexpr int kBase[] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27, 31, 35, 43, 51, 59,
                                  67, 83, 99, 115, 131, 163, 195, 227, 258};
  static constexpr int kExtra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
  int code = 28;
  while (kBase[code] > length) --code;
  putLiteral(writer, 257 + code);
  writer.put(static_cast<std::uint32_t>(length - kBase[code]), kExtra[code]);
}

// Works like putLength, but the code is a plain 5-bit number. Distance 100 uses base 97 at index
// 13, then a remainder of 3 in 13 / 2 - 1 = 5 bits. Distance must be 1 to 32768.
void putDistance(BitWriter& writer, int distance) {
  static constexpr int kBase[] = {1, 2, 3, 4, 5, 7, 9, 13, 17, 25, 33, 49, 65, 97, 129, 193, 257, 385, 513, 769,
                                  1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
  int code = 29;
  while (kBase[code] > distance) --code;
  writer.putReversed(static_cast<std::uint32_t>(code), 5);
  writer.put(static_cast<std::uint32_t>(distance - kBase[code]), code < 4 ? 0 : code / 2 - 1);
}

// One block with the fixed codes, matches found through hash chains.
std::vector<std::uint8_t> deflate(const std::vector<std::uint8_t>& data) {
  // The two-byte zlib header that PNG expects before the deflate data; the Adler-32 checksum at
  // the end completes that wrapper.
  std::vector<std::uint8_t> out = {0x78, 0x01};
  BitWriter writer{out};
  writer.put(1, 1);  // final block
  writer.put(1, 2);  // fixed codes
  // head holds the latest position for each hash, and previous links each position to the one
  // before it with the same hash; -1 ends a chain.
  std::vector<int> head(1 << kHashBits, -1), previous(data.size(), -1);
  auto hashAt = [&](std::size_t i) {
    return ((data[i] << 10) ^ (data[i + 1] << 5) ^ data[i + 2]) & ((1 << kHashBits) - 1);
  };
  std::size_t i = 0;
  while (i < data.size()) {
    int bestLength = 0, bestDistance = 0;
    if (i + kMinMatch <= data.size()) {
      int hash = hashAt(i);
      int candidate = head[hash];
      for (int tries = 0; candidate >= 0 && tries < kChainLimit; ++tries, candidate = previous[candidate]) {
        int distance = static_cast<int>(i) - candidate;
        // Chains run from newer to older positions, so every later candidate would be too far away
        // as well.
        if (distance > kWindow) break;
        int length = 0;
        // Different strings can share a hash, so the bytes themselves are compared. The candidate
        // may run past i: in a run of equal bytes, distance 1 matches the whole rest of the run,
        // up to 258.
        int longest = static_cast<int>(std::min<std::size_t>(kMaxMatch, data.size() - i));
        while (length < longest && data[candidate + length] == data[i + length]) ++length;
        if (length > bestLength) {
          bestLength = length;
          bestDistance = distance;
        }
      }
    }
    std::size_t advance = bestLength >= kMinMatch ? static_cast<std::size_t>(bestLength) : 1;
    if (bestLength >= kMinMatch) {
      putLength(writer, bestLength);
      putDistance(writer, bestDistance);
    } else {
      putLiteral(writer, data[i]);
    }
    // Positions inside a match are entered too, so later data can match from the middle of it. The
    // last two positions are left out because the hash reads three bytes.
    for (std::size_t k = 0; k < advance; ++k, ++i) {
      if (i + kMinMatch > data.size()) continue;
      int hash = hashAt(i);
      previous[i] = head[hash];
      head[hash] = static_cast<int>(i);
    }
  }
  putLiteral(writer, 256);
  writer.flush();
  std::uint32_t a = 1, b = 0;
  for (std::uint8_t byte : data) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  std::uint32_t adler = (b << 16) | a;
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(adler >> shift));
  return out;
}

void putBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// The length counts the body alone, while the checksum covers the type and the body. The type must
// have four characters.
void putChunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& body) {
  putBigEndian(out, static_cast<std::uint32_t>(body.size()));
  std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), body.begin(), body.end());
  putBigEndian(out, crc32(out.data() + start, out.size() - start));
}

// Rows are padded to a multiple of 4 bytes: width 5 needs 15 bytes and takes 16. Pixels start at
// 54, after a 14-byte file header and a 40-byte info header. The zero fill supplies the padding
// and the fields not set here.
std::vector<std::uint8_t> encodeBmp(const Picture& picture) {
  int rowBytes = (3 * picture.width + 3) & ~3;
  std::uint32_t imageBytes = static_cast<std::uint32_t>(rowBytes * picture.height);
  std::vector<std::uint8_t> out(54 + imageBytes, 0);
  auto put32 = [&](std::size_t at, std::uint32_t value) { std::memcpy(&out[at], &value, 4); };
  out[0] = 'B';
  out[1] = 'M';
  put32(2, static_cast<std::uint32_t>(out.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<std::uint32_t>(picture.width));
  put32(22, static_cast<std::uint32_t>(-picture.height));  // top-down
  out[26] = 1;
  out[28] = 24;
  put32(34, imageBytes);
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) {
      std::uint32_t p = picture.pixels[static_cast<std::size_t>(y * picture.width + x)];
      std::uint8_t* at = &out[54 + static_cast<std::size_t>(y * rowBytes + 3 * x)];
      at[0] = static_cast<std::uint8_t>(p);
      at[1] = static_cast<std::uint8_t>(p >> 8);
      at[2] = static_cast<std::uint8_t>(p >> 16);
    }
  return out;
}

bool endsWith(const std::string& text, const char* suffix) {
  std::size_t length = std::strlen(suffix);
  return text.size() >= length && text.compare(text.size() - length, length, suffix) == 0;
}

}  // namespace

std::vector<std::uint8_t> encodePng(const Picture& picture) {
  // Each row filtered by its left neighbour ("Sub"): flat areas become runs of zeros.
  std::vector<std::uint8_t> raw;
  raw.reserve(static_cast<std::size_t>(picture.height) * (1 + 3 * static_cast<std::size_t>(picture.width)));
  for (int y = 0; y < picture.height; ++y) {
    // The filter type byte for "Sub" that starts each row. Differences wrap modulo 256, so 0x10
    // after 0x20 is stored as 0xF0, and the first pixel is taken against zero.
    raw.push_back(1);
    std::uint32_t left = 0;
    for (int x = 0; x < picture.width; ++x) {
      std::uint32_t p = picture.pixels[static_cast<std::size_t>(y * picture.width + x)];
      for (int shift : {16, 8, 0})
        raw.push_back(static_cast<std::uint8_t>(((p >> shift) & 0xFF) - ((left >> shift) & 0xFF)));
      left = p;
    }
  }
  std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> header;
  putBigEndian(header, static_cast<std::uint32_t>(picture.width));
  putBigEndian(header, static_cast<std::uint32_t>(picture.height));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB
  putChunk(out, "IHDR", header);
  putChunk(out, "IDAT", deflate(raw));
  putChunk(out, "IEND", {});
  return out;
}

bool writePicture(const Picture& picture, const std::string& path, std::string& error) {
  std::vector<std::uint8_t> bytes = endsWith(path, ".bmp") || endsWith(path, ".BMP") ? encodeBmp(picture) : encodePng(picture);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  bool written = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // Buffered bytes may reach the disk only at close, so a failed close counts as a failed write.
  if (file && std::fclose(file) != 0) written = false;
  if (!written) error = "cannot write " + path;
  return written;
}
