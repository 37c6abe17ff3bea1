#include "samples/pad_file_record.h"

#include <gtest/gtest.h>

#include <string>

namespace {

PadFileRecord sampleRecord(const std::string& path) {
  PadFileRecord record;
  record.path = path;
  record.sectionFrame = 1234567890123ull;
  record.isLoop = true;
  record.cut = {4724, 9448};
  record.fadeFrames = 88;
  record.sliceCount = 2;
  record.slices[0] = {0, 100};
  record.slices[1] = {100, 4724};
  return record;
}

void expectSame(const PadFileRecord& a, const PadFileRecord& b) {
  EXPECT_EQ(a.path, b.path);
  EXPECT_EQ(a.sectionFrame, b.sectionFrame);
  EXPECT_EQ(a.isLoop, b.isLoop);
  EXPECT_EQ(a.cut.start, b.cut.start);
  EXPECT_EQ(a.cut.end, b.cut.end);
  EXPECT_EQ(a.fadeFrames, b.fadeFrames);
  ASSERT_EQ(a.sliceCount, b.sliceCount);
  for (int k = 0; k < a.sliceCount; ++k) {
    EXPECT_EQ(a.slices[k].start, b.slices[k].start);
    EXPECT_EQ(a.slices[k].end, b.slices[k].end);
  }
}

TEST(PadFileRecords, TheTextForm) {
  PadFileRecord records[kRecordPads];
  records[3].path = "C:\\Samples\\Kick 1.wav";
  records[15] = sampleRecord("/a,b;c|d%e");
  std::string text = "kept:";
  writePadFileRecords(records, text);
  EXPECT_EQ(text,
            "kept:3,C:\\Samples\\Kick%201.wav,0,0,0,0,0,0;"
            "15,/a%2Cb%3Bc%7Cd%25e,1234567890123,1,4724,9448,88,2,0,100,100,4724");
}

TEST(PadFileRecords, EveryPathComesBackByteForByte) {
  const std::string paths[] = {
      "/home/me/Drums/Kick 1.wav",
      "C:\\Users\\Me\\Samples\\Snare.wav",
      "/odd/%41,;|\t\n name.wav",
      "/utf8/K\xc3\xb6lsch \xe3\x83\x89\xe3\x83\xa9\xe3\x83\xa0.wav",
      std::string(4000, 'x'),
  };
  PadFileRecord written[kRecordPads];
  for (int pad = 0; pad < 5; ++pad) written[pad * 3] = sampleRecord(paths[pad]);
  std::string text;
  writePadFileRecords(written, text);
  for (const char c : text) EXPECT_TRUE(c >= '!' && c <= '~' && c != '|') << int(c);
  PadFileRecord read[kRecordPads];
  ASSERT_EQ(readPadFileRecords(text.data(), text.size(), read), 5);
  for (int pad = 0; pad < kRecordPads; ++pad) expectSame(read[pad], written[pad]);
}

// Each damaged entry is skipped; the good entry after it is still read.
TEST(PadFileRecords, ADamagedEntryIsSkipped) {
  const char* damaged[] = {
      "16,/x.wav,0,0,0,0,0,0",              // no pad 16
      "-1,/x.wav,0,0,0,0,0,0",              // no sign
      "1,,0,0,0,0,0,0",                     // no path
      "1,/x%2.wav,0,0,0,0,0,0",             // a broken escape
      "1,/x%00.wav,0,0,0,0,0,0",            // a zero byte would cut the path short
      "1,/x y.wav,0,0,0,0,0,0",             // a raw space
      "1,/x.wav,9223372036854775808,0,0,0,0,0",  // a section start past 2^63 - 1
      "1,/x.wav,0,2,0,0,0,0",               // loop is 0 or 1
      "1,/x.wav,0,0,5,5,0,0",               // an empty cut
      "1,/x.wav,0,0,0,4294967296,0,0",      // past 32 bits
      "1,/x.wav,0,0,0,0,0,17",              // at most 16 slices
      "1,/x.wav,0,0,0,0,0,2,0,10",          // fewer slices than counted
      "1,/x.wav,0,0,0,0,0,1,10,5",          // a slice ending before it starts
      "1,/x.wav,0,0,0,0,0,0,7",             // a field too many
      "1,/x.wav,0,0,0,0,0,",                // an empty field
      "1,/x.wav,0,0,0,0,0,0x1",             // not decimal
      "",
  };
  for (const char* entry : damaged) {
    SCOPED_TRACE(entry);
    const std::string text = std::string(entry) + ";2,/good.wav,44100,0,0,0,0,0";
    PadFileRecord read[kRecordPads];
    EXPECT_EQ(readPadFileRecords(text.data(), text.size(), read), 1);
    EXPECT_TRUE(read[1].path.empty());
    EXPECT_EQ(read[2].path, "/good.wav");
    EXPECT_EQ(read[2].sectionFrame, 44100u);
  }
}

TEST(PadFileRecords, TheTextEndsAtItsLengthAZeroOrTheNextSection) {
  const std::string text = std::string("1,/a.wav,0,0,0,0,0,0;2,/b.wav,0,0,0,0,0,0|3,/c.wav,0,0,0,0,0,0", 62);
  PadFileRecord read[kRecordPads];
  EXPECT_EQ(readPadFileRecords(text.data(), text.size(), read), 2);
  EXPECT_TRUE(read[3].path.empty());
  EXPECT_EQ(readPadFileRecords(text.data(), 19, read), 0);  // the first entry cut short
  const char zero[] = "1,/a.wav,0,0,0,0,0,0\0;2,/b.wav,0,0,0,0,0,0";
  EXPECT_EQ(readPadFileRecords(zero, sizeof(zero) - 1, read), 1);
  EXPECT_EQ(readPadFileRecords(nullptr, 10, read), 0);
  // A later entry for the same pad counts.
  const std::string twice = "1,/a.wav,0,0,0,0,0,0;1,/b.wav,0,0,0,0,0,0";
  readPadFileRecords(twice.data(), twice.size(), read);
  EXPECT_EQ(read[1].path, "/b.wav");
}

}  // namespace
