/*
 * Handles a state text made of the header word alone; applying compares the leading bytes and
 * leaves the instance untouched.
 */
#include "host/state_chunk.h"

#include <cstring>

#include "host/plugin_instance.h"

void buildStateChunk(const PluginInstance&, std::string& text) { text = kChunkHeader; }

bool applyStateChunk(PluginInstance&, const char* data, std::size_t size) {
  std::size_t headerLength = std::strlen(kChunkHeader);
  return size >= headerLength && std::memcmp(data, kChunkHeader, headerLength) == 0;
}
