/*
 * Turns the pads' file records into one line of text and back. The writer escapes the separators
 * inside a path, so the reader can split at ";" and "," before it decodes anything. Reading goes
 * from the whole text to one entry, and Fields then hands out that entry's fields from left to
 * right, so the calls in readEntry must follow the order in which writePadFileRecords appends.
 */
#include "samples/pad_file_record.h"

#include <limits>
#include <string_view>

#include "samples/file_names.h"

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

bool keptAsIs(unsigned char c) { return c >= '!' && c <= '~' && c != '%' && c != ',' && c != ';' && c != '|'; }

void appendPath(const std::string& path, std::string& text) {
  for (const char byte : path) {
    // Unsigned, because a negative char would index kHex out of range. A space (0x20) becomes
    // "%20".
    const auto c = static_cast<unsigned char>(byte);
    if (keptAsIs(c)) {
      text += byte;
    } else {
      text += '%';
      text += kHex[c >> 4];
      text += kHex[c & 15];
    }
  }
}

void appendNumber(std::uint64_t value, std::string& text) {
  text += ',';
  text += std::to_string(value);
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The comma-separated fields of one entry, taken in order.
struct Fields {
  std::string_view rest;
  bool next(std::string_view& field) {
    // A null view means no field is left, while an empty one with a pointer is a last empty field:
    // "3," yields "3", then "", then false.
    if (rest.data() == nullptr) return false;
    const std::size_t comma = rest.find(',');
    field = rest.substr(0, comma);
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    return true;
  }
  bool number(std::uint64_t most, std::uint64_t& value) {
    std::string_view field;
    if (!next(field) || field.empty() || field.size() > 20) return false;
    value = 0;
    for (const char c : field) {
      if (c < '0' || c > '9') return false;
      const auto digit = static_cast<std::uint64_t>(c - '0');
      // Tested before multiplying, so the value cannot overflow. With a limit of 4294967295 and
      // 429496729 read so far, a 5 passes (4294967290 / 10 = 429496729), but a 6 is refused
      // (4294967289 / 10 = 429496728).
      if (value > (most - digit) / 10) return false;
      value = value * 10 + digit;
    }
    return true;
  }
  template <typename T>
  bool number(T& value) {
    std::uint64_t wide = 0;
    if (!number(std::numeric_limits<T>::max(), wide)) return false;
    value = static_cast<T>(wide);
    return true;
  }
  bool path(std::string& decoded) {
    std::string_view field;
    if (!next(field) || field.empty()) return false;
    decoded.clear();
    for (std::size_t i = 0; i < field.size(); ++i) {
      if (field[i] != '%') {
        if (!keptAsIs(static_cast<unsigned char>(field[i]))) return false;
        decoded += field[i];
        continue;
      }
      // Both digits must lie inside the field: a "%4" at its end is refused, while "%41" gives 4 *
      // 16 + 1 = 65, an "A".
      const int high = i + 2 < field.size() ? hexValue(field[i + 1]) : -1;
      const int low = high >= 0 ? hexValue(field[i + 2]) : -1;
      // No system's path holds a zero byte; one would cut the path short when opened.
      if (low < 0 || high + low == 0) return false;
      decoded += static_cast<char>(high * 16 + low);
      i += 2;
    }
    // The limit is on the decoded bytes, as the escaped form can be three times as long.
    return decoded.size() <= kLongestPathBytes;
  }
};

bool readSlices(Fields& fields, PadFileRecord& record) {
  int count = 0;
  // Checked before the loop, since the count decides how far record.slices is written.
  if (!fields.number(count) || count > kMaxSlices) return false;
  for (int k = 0; k < count; ++k) {
    SliceRange& slice = record.slices[k];
    if (!fields.number(slice.start) || !fields.number(slice.end) || slice.start > slice.end) return false;
  }
  record.sliceCount = count;
  return true;
}

// One entry, all of it or nothing: the pad's index and its record.
bool readEntry(std::string_view entry, int& pad, PadFileRecord& record) {
  Fields fields{entry};
  std::uint64_t section = 0;
  int loop = 0;
  if (!fields.number(pad) || pad >= kRecordPads || !fields.path(record.path)) return false;
  // Kept within the signed range because loadRecordedSound casts the frame to a signed 64-bit
  // number.
  if (!fields.number(static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()), section)) return false;
  if (!fields.number(loop) || loop > 1) return false;
  if (!fields.number(record.cut.start) || !fields.number(record.cut.end) || !fields.number(record.fadeFrames)) return false;
  const bool wholeSection = record.cut.start == 0 && record.cut.end == 0;
  // Only "0,0" may have an end that isn't past its start; "5,5" and "5,0" spoil the entry.
  if (!wholeSection && record.cut.start >= record.cut.end) return false;
  if (!readSlices(fields, record)) return false;
  std::string_view extra;
  // A field left over means that the slice count and the slices disagree, so the entry is refused.
  if (fields.next(extra)) return false;
  record.sectionFrame = section;
  record.isLoop = loop == 1;
  return true;
}

}  // namespace

void writePadFileRecords(const PadFileRecord (&records)[kRecordPads], std::string& text) {
  bool first = true;
  for (int pad = 0; pad < kRecordPads; ++pad) {
    const PadFileRecord& record = records[pad];
    if (record.path.empty()) continue;
    if (!first) text += ';';
    first = false;
    text += std::to_string(pad);
    text += ',';
    appendPath(record.path, text);
    appendNumber(record.sectionFrame, text);
    appendNumber(record.isLoop ? 1 : 0, text);
    appendNumber(record.cut.start, text);
    appendNumber(record.cut.end, text);
    appendNumber(record.fadeFrames, text);
    appendNumber(static_cast<std::uint64_t>(record.sliceCount), text);
    for (int k = 0; k < record.sliceCount && k < kMaxSlices; ++k) {
      appendNumber(record.slices[k].start, text);
      appendNumber(record.slices[k].end, text);
    }
  }
}

int readPadFileRecords(const char* text, std::size_t length, PadFileRecord (&records)[kRecordPads]) {
  for (PadFileRecord& record : records) record = PadFileRecord{};
  if (!text) return 0;
  std::string_view all(text, length);
  // The length 2 is needed: without it the view would stop at the zero byte and search for "|"
  // alone.
  all = all.substr(0, all.find_first_of(std::string_view("|\0", 2)));
  int read = 0;
  while (!all.empty()) {
    const std::size_t semicolon = all.find(';');
    const std::string_view entry = all.substr(0, semicolon);
    all = semicolon == std::string_view::npos ? std::string_view() : all.substr(semicolon + 1);
    int pad = 0;
    PadFileRecord record;
    if (!readEntry(entry, pad, record)) continue;
    // A later entry for the same pad replaces the earlier one, yet both add to the returned
    // number.
    records[pad] = std::move(record);
    ++read;
  }
  return read;
}
