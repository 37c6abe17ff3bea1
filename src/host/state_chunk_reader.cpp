// Reading a state text: everything is parsed first, then applied in the order that reproduces
// the saved state. A damaged part stops only its own reading.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "engine/eq_addressing.h"
#include "samples/edit_restore.h"
#include "host/chunk_cursor.h"
#include "host/editor_bridge.h"
#include "host/kit_selection.h"
#include "host/pattern_section.h"
#include "host/plugin_instance.h"
#include "host/settings_sections.h"
#include "host/state_chunk.h"

#include "samples/pad_file_reload.h"
#include "host/state_chunk_format.h"
#include "kits/kit_table.h"

namespace {

struct ParsedBand {
  bool read = false;  // a band that cannot be read is left as it is
  float freq = 1000.0f, gainDb = 0.0f, q = 1.0f;
  int type = EqBell;
};

struct ParsedEqGroup {
  int count = 0;  // already limited to 1..24
  ParsedBand bands[kEqSlots];
};

struct ParsedState {
  int kit = -1;  // -1: the kit stays
  int parameterCount = 0;
  float parameters[kParameterCount] = {};
  bool hasEq = false;
  bool eqMaster = false;
  int eqGroupCount = 0;
  ParsedEqGroup eqGroups[kEqGroupCount];
  PadEditRecords pads[kPadCount];
  int padKits[kPadCount];  // -1: the pad takes the kit's sound
};

// The kit number and the parameter list after it; both are skipped when no "number:" follows the
// header. A value that is no number counts as 0, as the C library's conversion gives.
void parseKitAndParameters(ChunkCursor cursor, ParsedState& state) {
  int kit = 0;
  if (!readIntThen(cursor, ':', kit)) return;
  if (kit >= 0 && kit < static_cast<int>(kKitCount)) state.kit = kit;
  while (state.parameterCount < kParameterCount && !atEnd(cursor) && peekChar(cursor) != '|') {
    float value = 0.0f;
    if (!readFloat(cursor, value)) value = 0.0f;
    state.parameters[state.parameterCount++] = value;
    const char* separator = std::find_if(cursor.at, cursor.end, [](char c) { return c == ',' || c == '|'; });
    cursor.at = separator;
    if (!skipChar(cursor, ',')) break;
  }
}

// "%f,%f,%f,%d," or nothing; the cursor moves past four commas either way.
void parseBand(ChunkCursor& cursor, ParsedBand& band) {
  ChunkCursor attempt = cursor;
  float freq = 0, gain = 0, q = 0;
  int type = 0;
  if (readFloat(attempt, freq) && skipChar(attempt, ',') && readFloat(attempt, gain) && skipChar(attempt, ',') &&
      readFloat(attempt, q) && skipChar(attempt, ',') && readIntThen(attempt, ',', type))
    band = {true, freq, gain, q, std::clamp(type, 0, static_cast<int>(EqNotch))};
  for (int comma = 0; comma < 4; ++comma) skipPast(cursor, ',');
}

void parseEqSection(const char* first, const char* end, ParsedState& state) {
  ChunkCursor cursor{first, end};
  int flag = 0;
  if (!findSection(first, end, kEqMarker, cursor) || !readIntThen(cursor, ';', flag)) return;
  state.hasEq = true;
  state.eqMaster = flag != 0;
  while (state.eqGroupCount < kEqGroupCount && !atEnd(cursor)) {
    int count = 0;
    if (!readIntThen(cursor, ':', count)) return;
    ParsedEqGroup& group = state.eqGroups[state.eqGroupCount++];
    group.count = std::clamp(count, 1, kEqSlots);
    for (int band = 0; band < group.count && !atEnd(cursor) && peekChar(cursor) != ';'; ++band)
      parseBand(cursor, group.bands[band]);
    if (!skipPast(cursor, ';')) return;
  }
}

void parsePadEdits(ChunkCursor piece, PadEditRecords& pad) {
  int count = 0;
  if (!readInt(piece, count)) return;
  pad.present = true;
  count = std::clamp(count, 0, kMaxSampleEdits);
  for (int i = 0; i < count; ++i) {
    SampleEdit edit{};
    if (!skipChar(piece, ',') || !readIntThen(piece, ',', edit.type) || !readIntThen(piece, ',', edit.mode) ||
        !readFloat(piece, edit.amount) || !skipChar(piece, ',') || !readFloat(piece, edit.extra))
      return;
    pad.edits[pad.count++] = edit;  // restorePadEdits drops what no chain may hold
  }
}

void parseSampleEdits(const char* first, const char* end, ParsedState& state) {
  ChunkCursor section{first, end};
  if (!findSection(first, end, kSampleEditMarker, section)) return;
  for (int pad = 0; pad < kPadCount && !atEnd(section); ++pad) {
    const char* slash = std::find(section.at, section.end, '/');
    parsePadEdits({section.at, slash}, state.pads[pad]);
    section.at = slash == section.end ? slash : slash + 1;
  }
}

// The pads' own kits; a pad listed again, or out of range with its kit, is skipped, so a text
// makes sixteen sounds at the most.
void parsePadKits(const char* first, const char* end, ParsedState& state) {
  std::fill(std::begin(state.padKits), std::end(state.padKits), -1);
  ChunkCursor section{first, first};
  if (!findSection(first, end, kPadKitsMarker, section)) return;
  int pad = 0, kit = 0;
  while (readIntThen(section, ':', pad) && readIntThen(section, ',', kit)) {
    if (pad < 0 || pad >= kPadCount || state.padKits[pad] >= 0 || kit < 0 || kit >= static_cast<int>(kKitCount))
      continue;
    state.padKits[pad] = kit;
  }
}

void parse(const char* first, const char* end, ChunkForm form, ParsedState& state) {
  parseKitAndParameters({first + kChunkHeaderLength, end}, state);
  parseEqSection(first, end, state);
  if (form == ChunkForm::Project) parseSampleEdits(first, end, state);
  parsePadKits(first, end, state);
}

// The kit with the chains of the pads that sound it; a pad with a kit of its own takes its chain
// over that sound instead, made as stepping the pad to it makes it.
void applyKits(PluginInstance& instance, const ParsedState& state) {
  if (state.kit >= 0) {
    PadEditRecords kitChains[kPadCount];
    for (int pad = 0; pad < kPadCount; ++pad)
      if (state.padKits[pad] < 0) kitChains[pad] = state.pads[pad];
    selectKitWithEdits(instance, state.kit, kitChains);
  }
  for (int pad = 0; pad < kPadCount; ++pad)
    if (state.padKits[pad] >= 0) synthesizePad(instance, static_cast<std::uint32_t>(pad), state.padKits[pad]);
}

void applyEq(PluginInstance& instance, const ParsedState& state) {
  if (!state.hasEq) return;
  instance.editor.eqMaster.store(state.eqMaster);
  for (int g = 0; g < state.eqGroupCount; ++g) {
    const int pad = g - 1;
    const ParsedEqGroup& group = state.eqGroups[g];
    setEqBandCount(instance.engine, pad, group.count);
    for (int b = 0; b < group.count; ++b) {
      const ParsedBand& band = group.bands[b];
      if (!band.read) continue;
      setEqType(instance.engine, pad, b, band.type);
      setEqFreq(instance.engine, pad, b, band.freq);
      setEqGain(instance.engine, pad, b, band.gainDb);
      setEqQ(instance.engine, pad, b, band.q);
    }
  }
}

void apply(PluginInstance& instance, const ParsedState& state, const char* first, const char* end) {
  applyKits(instance, state);
  applyEq(instance, state);
  applySettingsSections(instance.engine, first, end);
  applyPatternSection(instance.engine, first, end);
  // Files before the edits, which replay onto the file's sound; parameters last, over both.
  ChunkCursor files{first, first};
  if (findSection(first, end, kPadFilesMarker, files))
    restorePadFilesText(instance.engine, instance.library, files.at, static_cast<std::size_t>(files.end - files.at));
  // The chains of pads a file changed since, and of any the kit change could not finish.
  restorePadEdits(instance.engine, state.pads);
  for (int index = 0; index < state.parameterCount; ++index)
    applyParameter(instance, index, state.parameters[index], false);
}

}  // namespace

bool applyStateChunk(PluginInstance& instance, const char* data, std::size_t size, ChunkForm form) {
  const std::size_t minimum = form == ChunkForm::Vault ? kVaultMinimumBytes : 1;
  if (!data || size < minimum) return false;
  const char* end = static_cast<const char*>(std::memchr(data, '\0', size));
  if (!end) end = data + size;
  if (static_cast<std::size_t>(end - data) < kChunkHeaderLength ||
      std::memcmp(data, kChunkHeader, kChunkHeaderLength) != 0)
    return false;
  // About 18 KB: too much for some hosts' thread stacks.
  const auto state = std::unique_ptr<ParsedState>(new (std::nothrow) ParsedState());
  if (!state) return false;
  parse(data, end, form, *state);
  apply(instance, *state, data, end);
  if (form == ChunkForm::Project) invalidateEditorWindow(instance);
  return true;
}
