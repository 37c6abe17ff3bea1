// What a project keeps of a pad's sound loaded from a file, so that reopening it loads the same
// frames again, and the text form it is kept in.
//
// Text form, one entry per pad that holds a file (no spaces; numbers in decimal):
//   records = [ entry *( ";" entry ) ]
//   entry   = pad "," path "," section "," loop "," cutStart "," cutEnd "," fade "," count *( "," start "," end )
//   pad      0..15
//   path     the file's path in UTF-8, every byte outside "!".."~" and each of "%" "," ";" "|" as
//            "%" and two upper-case hex digits
//   section  the first frame of the loaded section (0 .. 2^63 - 1)
//   loop     "1" when the pad plays its sound by slices, else "0"
//   cutStart, cutEnd  the frames of the section a chop cut out, end exclusive; "0,0" for all of it
//   fade     the chop's fade at each end of the cut, in frames
//   count    0..16 slices, each a start and an exclusive end frame of the pad's sound
// The text ends at its length, a zero byte or a "|". A damaged entry is skipped up to the next ";"
// and the rest is read; of two entries for one pad the later one counts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "kits/pad_sample.h"

constexpr int kRecordPads = 16;

struct PadFileRecord {
  std::string path;  // UTF-8; empty: the pad holds no file
  std::uint64_t sectionFrame = 0;
  bool isLoop = false;
  SliceRange cut = {};  // end 0: the whole section
  std::uint32_t fadeFrames = 0;
  SliceRange slices[kMaxSlices] = {};
  int sliceCount = 0;
};

// Appends the entries of the records that name a file.
void writePadFileRecords(const PadFileRecord (&records)[kRecordPads], std::string& text);
// Reads entries into `records` (pads without an entry are emptied); returns how many were read.
int readPadFileRecords(const char* text, std::size_t length, PadFileRecord (&records)[kRecordPads]);
