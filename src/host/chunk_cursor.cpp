/*
 * Parses state text by moving a cursor over characters it does not own. The readers test what
 * comes next and advance on a match; skipPast alone also moves on failure, to the end. findSection
 * cuts out one marked section as a cursor of its own for the readers to consume.
 */
#include "host/chunk_cursor.h"

#include <algorithm>
#include <charconv>

#include "shared/decimal_text.h"

bool skipChar(ChunkCursor& cursor, char expected) {
  // peekChar gives 0 at the end as well, so without atEnd an expected 0 would match there and push
  // the cursor past the end.
  if (peekChar(cursor) != expected || atEnd(cursor)) return false;
  ++cursor.at;
  return true;
}

bool skipPast(ChunkCursor& cursor, char c) {
  const char* found = std::find(cursor.at, cursor.end, c);
  if (found == cursor.end) {
    cursor.at = cursor.end;
    return false;
  }
  cursor.at = found + 1;
  return true;
}

bool readInt(ChunkCursor& cursor, int& value) {
  if (atEnd(cursor)) return false;
  const auto result = std::from_chars(cursor.at, cursor.end, value);
  if (result.ec != std::errc()) return false;
  cursor.at = result.ptr;
  return true;
}

bool readIntThen(ChunkCursor& cursor, char separator, int& value) {
  // Works on a copy, so a number without its separator changes neither cursor nor value: "12;"
  // read with ',' leaves both alone.
  ChunkCursor attempt = cursor;
  int read = 0;
  if (!readInt(attempt, read) || !skipChar(attempt, separator)) return false;
  value = read;
  cursor = attempt;
  return true;
}

bool readFloat(ChunkCursor& cursor, float& value) {
  const char* after = readDecimal(cursor.at, cursor.end, value);
  if (!after) return false;
  cursor.at = after;
  return true;
}

bool readFlag(ChunkCursor& cursor, bool& value) {
  const char c = peekChar(cursor);
  if (c != '0' && c != '1') return false;
  value = c == '1';
  ++cursor.at;
  return true;
}

bool findSection(const char* first, const char* end, std::string_view marker, ChunkCursor& section) {
  const char* found = std::search(first, end, marker.begin(), marker.end());
  if (found == end) return false;
  const char* start = found + marker.size();
  section = {start, std::find(start, end, '|')};
  return true;
}
