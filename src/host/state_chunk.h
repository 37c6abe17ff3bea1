// The host project's state: one line of text beginning "KORVELVESKO_V1:". The header, the 292
// parameter values, the EQ section and the sample-edit section come first as every reader of the
// format knows them; the sections after them carry patterns and settings, which older readers skip.
#pragma once

#include <cstddef>
#include <string>

struct PluginInstance;

inline constexpr char kChunkHeader[] = "KORVELVESKO_V1:";  // every state text begins with it

enum class ChunkForm {
  Project,  // effGetChunk / effSetChunk: everything
  Vault,    // the crash vault's session text: everything but the sample edits
};

// Builds the text into `text` (its capacity is kept between calls).
void buildStateChunk(PluginInstance& instance, std::string& text, ChunkForm form = ChunkForm::Project);
// Applies a text of `size` bytes, reading no further and stopping at a zero byte. False, changing
// nothing, unless it begins with the header word (and, for the vault, holds at least 16 bytes).
// Restores the kit, then the EQ and the sections after the edits, then the sample edits (project
// form only), then the parameters, so that the result is the state that was saved.
bool applyStateChunk(PluginInstance& instance, const char* data, std::size_t size, ChunkForm form = ChunkForm::Project);
