// Reading state text that anyone may have edited: every step stays inside [at, end) and none
// needs a terminator. A failed read leaves the cursor where it was.
#pragma once

#include <cstddef>
#include <string_view>

struct ChunkCursor {
  const char* at;
  const char* end;
};

inline bool atEnd(const ChunkCursor& cursor) { return cursor.at >= cursor.end; }
// The next character, or 0 at the end.
inline char peekChar(const ChunkCursor& cursor) { return atEnd(cursor) ? '\0' : *cursor.at; }

// Consumes `expected` when it comes next.
bool skipChar(ChunkCursor& cursor, char expected);
// Moves past the next `c`; false, at the end, when there is none.
bool skipPast(ChunkCursor& cursor, char c);
// A decimal whole number with an optional '-'; fails beyond the range of int.
bool readInt(ChunkCursor& cursor, int& value);
// A whole number followed by `separator`, both consumed.
bool readIntThen(ChunkCursor& cursor, char separator, int& value);
// A decimal number (see readDecimal).
bool readFloat(ChunkCursor& cursor, float& value);
// A 0 or 1 flag.
bool readFlag(ChunkCursor& cursor, bool& value);
// The text after the first `marker` in [first, end) up to the next '|' or the end; false when
// the marker does not occur.
bool findSection(const char* first, const char* end, std::string_view marker, ChunkCursor& section);
