/*
 * Writes and reads three groups of engine settings as text, both from one table. describeSections
 * ties each marker to pointers at the engine's live fields, and the append and apply functions
 * walk that table in the same order. The text holds no field names, so a value is known only by
 * its position after its marker. The table is rebuilt on each call and must not outlive the engine
 * it points into.
 */
#include "host/settings_sections.h"

#include <string_view>

#include "host/chunk_cursor.h"
#include "shared/decimal_text.h"

namespace {

constexpr int kValueDecimals = 5;
constexpr int kOutputModeCount = 3;

// One saved field: a whole number in lo..hi, a flag, a level in 0..1, or a row of flags written
// as a mask of their bits.
struct Setting {
  // The makers below set exactly one of the four pointers, and that pointer selects how
  // appendSetting and readSetting treat the field.
  Shared<int>* whole = nullptr;
  int lo = 0, hi = 0;
  Shared<bool>* flag = nullptr;
  Shared<float>* level = nullptr;
  Shared<bool>* flags = nullptr;
  int flagCount = 0;
};

Setting whole(Shared<int>& field, int lo, int hi) { return {.whole = &field, .lo = lo, .hi = hi}; }
Setting flag(Shared<bool>& field) { return {.flag = &field}; }
Setting level(Shared<float>& field) { return {.level = &field}; }
// N comes from the array itself, so the count always fits the row. The mask is an int, so a row
// must stay shorter than 31 flags.
template <int N>
Setting flagMask(Shared<bool> (&row)[N]) {
  return {.flags = row, .flagCount = N};
}

struct Section {
  std::string_view marker;
  // Entries from count onward have no pointer set and must not be read or written. A section that
  // outgrows eight fields needs a larger array here.
  Setting settings[8];
  int count;
};

// In the order of their fields; new fields may only be appended.
void describeSections(Engine& engine, Section (&sections)[3]) {
  SequencerState& sequencer = engine.sequencer;
  StepDivision& division = sequencer.division;
  SendDelay& delay = engine.delay;
  sections[0] = {"|SEQ1:",
                 {whole(sequencer.currentPattern, 0, kPatternCount - 1), flag(sequencer.randomBars),
                  whole(division.repeatDivision, 0, kDivisionCount - 1), flag(division.repeatTriplet),
                  flag(division.repeatDotted), flag(sequencer.followSongPosition),
                  flagMask(engine.noteRepeat.repeatPads)},
                 7};
  sections[1] = {"|DLY1:",
                 {whole(delay.delayType, 0, kDelayTypeCount - 1), whole(delay.delayNote, 0, kDelayNoteCount - 1),
                  level(delay.feedback), flag(delay.pingPong), level(delay.duckAmount), level(delay.tone),
                  level(delay.delayReturn)},
                 7};
  sections[2] = {"|OUT1:", {whole(engine.mix.outputMode, 0, kOutputModeCount - 1)}, 1};
}

void appendSetting(std::string& text, const Setting& setting) {
  if (setting.whole) appendInteger(text, setting.whole->load());
  if (setting.flag) text += setting.flag->load() ? '1' : '0';
  if (setting.level) appendExactDecimal(text, setting.level->load(), kValueDecimals);
  if (setting.flags) {
    int mask = 0;
    // Flag i becomes bit i: with only flags 0 and 2 set, the mask is 1 + 4 = 5.
    for (int i = 0; i < setting.flagCount; ++i) mask |= setting.flags[i].load() ? 1 << i : 0;
    appendInteger(text, mask);
  }
}

// False means the text could not be read as this kind of value. A value that was read but is out
// of range still returns true without being stored, so the fields after it keep their places.
bool readSetting(ChunkCursor& cursor, const Setting& setting) {
  if (setting.whole) {
    int value = 0;
    if (!readInt(cursor, value)) return false;
    if (value >= setting.lo && value <= setting.hi) setting.whole->store(value);
  } else if (setting.flag) {
    bool value = false;
    if (!readFlag(cursor, value)) return false;
    setting.flag->store(value);
  } else if (setting.level) {
    float value = 0.0f;
    if (!readFloat(cursor, value)) return false;
    // A NaN fails both comparisons and is therefore not stored either.
    if (value >= 0.0f && value <= 1.0f) setting.level->store(value);
  } else {
    int mask = 0;
    if (!readInt(cursor, mask)) return false;
    // The shift refuses masks with bits beyond the row: for four flags, 15 >> 4 is 0 and is taken,
    // while 16 >> 4 is 1 and leaves the whole row unchanged.
    if (mask >= 0 && mask >> setting.flagCount == 0)
      for (int i = 0; i < setting.flagCount; ++i) setting.flags[i].store((mask >> i & 1) != 0);
  }
  return true;
}

}  // namespace

void appendSettingsSections(std::string& text, Engine& engine) {
  Section sections[3];
  describeSections(engine, sections);
  for (const Section& section : sections) {
    text += section.marker;
    for (int i = 0; i < section.count; ++i) {
      if (i > 0) text += ',';
      appendSetting(text, section.settings[i]);
    }
  }
}

void applySettingsSections(Engine& engine, const char* first, const char* end) {
  Section sections[3];
  describeSections(engine, sections);
  for (const Section& section : sections) {
    ChunkCursor cursor{first, end};
    // The search starts from first each time, so the order of sections in the text does not
    // matter, and a missing one leaves its settings alone.
    if (!findSection(first, end, section.marker, cursor)) continue;
    // The break leaves this section only. Fields already stored stay stored: a text with five of
    // seven values applies those five and keeps the current last two.
    for (int i = 0; i < section.count; ++i)
      if ((i > 0 && !skipChar(cursor, ',')) || !readSetting(cursor, section.settings[i])) break;
  }
}
