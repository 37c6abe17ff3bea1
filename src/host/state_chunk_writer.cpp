// Writing the state text, section by section.
#include <string>

#include "engine/eq_addressing.h"
#include "samples/pad_edits.h"
#include "shared/decimal_text.h"
#include "host/kit_selection.h"
#include "host/pattern_section.h"
#include "host/plugin_instance.h"
#include "host/settings_sections.h"
#include "host/state_chunk.h"

#include "samples/pad_file_reload.h"
#include "host/state_chunk_format.h"

namespace {

// Only a starting reservation to avoid repeated growth; a longer text still fits, as the string
// grows.
constexpr std::size_t kTypicalChunkBytes = 32768;

void appendValue(std::string& text, float value, int decimals) { appendExactDecimal(text, value, decimals); }

// The last value gets a comma too. The reader then meets the '|' of the next section and ends the
// list there.
void appendParameters(std::string& text, const PluginInstance& instance) {
  for (const Shared<float>& value : instance.params) {
    appendValue(text, value.load(), kParameterDecimals);
    text += ',';
  }
}

// The master's group first (any index outside 0..15 names it), then pads 0..15.
void appendEqSection(std::string& text, const PluginInstance& instance) {
  text += kEqMarker;
  text += instance.editor.eqMaster.load() ? "1;" : "0;";
  for (int group = 0; group < kEqGroupCount; ++group) {
    // Group 0 becomes pad -1, the master, and group 16 becomes pad 15.
    const int pad = group - 1;
    const int count = getEqBandCount(instance.engine, pad);
    appendInteger(text, count);
    text += ':';
    // Each band ends in a comma after its type, making four per band. The reader skips by that
    // count, so it finds the next band even when one cannot be read.
    for (int band = 0; band < count; ++band) {
      appendValue(text, getEqFreq(instance.engine, pad, band), kEqFreqDecimals);
      text += ',';
      appendValue(text, getEqGain(instance.engine, pad, band), kEqGainDecimals);
      text += ',';
      appendValue(text, getEqQ(instance.engine, pad, band), kEqQDecimals);
      text += ',';
      appendInteger(text, getEqType(instance.engine, pad, band));
      text += ',';
    }
    // One terminator per group and one after the view flag make 18, the number sessionTextComplete
    // looks for before it accepts a vault file.
    text += ';';
  }
}

void appendSampleEditSection(std::string& text, Engine& engine) {
  text += kSampleEditMarker;
  // Pads are known by position, so one without edits still writes its 0. Slashes stand between
  // pads, with none after the last.
  for (int pad = 0; pad < kPadCount; ++pad) {
    if (pad > 0) text += '/';
    SampleEdit edits[kMaxSampleEdits];
    const int count = copyPadEdits(engine, pad, edits);
    appendInteger(text, count);
    // Each field is preceded by a comma, so a pad with one edit reads count, type, mode, amount,
    // extra: five values and four commas.
    for (int i = 0; i < count; ++i) {
      for (int field : {edits[i].type, edits[i].mode}) {
        text += ',';
        appendInteger(text, field);
      }
      text += ',';
      appendValue(text, edits[i].amount, kEditDecimals);
      text += ',';
      appendValue(text, edits[i].extra, kEditDecimals);
    }
  }
}

// "pad:kit," for each pad with a kit of its own.
void appendPadKitSection(std::string& text, PluginInstance& instance) {
  text += kPadKitsMarker;
  for (int pad = 0; pad < kPadCount; ++pad) {
    const int kit = padOwnKit(instance, pad);
    // A pad left out here is read back as -1, which means that it takes the sound of the main kit.
    if (kit < 0) continue;
    appendInteger(text, pad);
    text += ':';
    appendInteger(text, kit);
    text += ',';
  }
}

}  // namespace

// The kit number must directly follow the header and the parameters must follow the kit, because
// the reader finds these by place. The later sections are found by their markers.
void buildStateChunk(PluginInstance& instance, std::string& text, ChunkForm form) {
  text.clear();
  text.reserve(kTypicalChunkBytes);
  text += kChunkHeader;
  text += std::to_string(instance.currentKit) + ':';
  appendParameters(text, instance);
  appendEqSection(text, instance);
  if (form == ChunkForm::Project) appendSampleEditSection(text, instance.engine);
  appendSettingsSections(text, instance.engine);
  appendPadKitSection(text, instance);
  text += kPadFilesMarker;
  appendPadFilesText(instance.engine, instance.library, text);
  appendPatternSection(text, instance.engine);
}
