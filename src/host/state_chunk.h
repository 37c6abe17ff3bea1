// The host project's state: one text chunk beginning "KORVELVESKO_V1:".
#pragma once

#include <cstddef>
#include <string>

struct PluginInstance;

inline constexpr char kChunkHeader[] = "KORVELVESKO_V1:";

void buildStateChunk(const PluginInstance& instance, std::string& text);
// True when the chunk carried the expected header.
bool applyStateChunk(PluginInstance& instance, const char* data, std::size_t size);
