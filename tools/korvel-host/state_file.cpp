/*
 * Moves a plug-in's state between its chunk calls and a file, as raw bytes. Saving goes through
 * pluginChunk and then to disk; loading goes through readWholeFile and then setPluginChunk. Both
 * chunk functions ask keepsChunks first, so a plug-in without the flag is never sent a chunk
 * opcode.
 */
#include "state_file.h"

#include <fstream>
#include <iterator>

namespace {

bool keepsChunks(const HostedPlugin& plugin, std::string& error) {
  if (plugin.effect->flags & effFlagsProgramChunks) return true;
  error = "the plug-in keeps no state chunk (effFlagsProgramChunks is not set)";
  return false;
}

}  // namespace

bool pluginChunk(const HostedPlugin& plugin, std::string& bytes, std::string& error) {
  if (!keepsChunks(plugin, error)) return false;
  void* data = nullptr;
  // The plug-in returns the size and stores a pointer to its own memory in data. Index 0 asks for
  // the whole bank rather than one program. The bytes are copied at once because that memory stays
  // the plug-in's.
  const VstIntPtr size = dispatch(plugin, effGetChunk, 0, 0, &data);
  if (size <= 0 || !data) {
    error = "the plug-in handed out no state chunk";
    return false;
  }
  bytes.assign(static_cast<const char*>(data), static_cast<std::size_t>(size));
  return true;
}

bool setPluginChunk(const HostedPlugin& plugin, std::string& bytes, std::string& error) {
  if (!keepsChunks(plugin, error)) return false;
  if (dispatch(plugin, effSetChunk, 0, static_cast<VstIntPtr>(bytes.size()), bytes.data()) != 0) return true;
  error = "the plug-in refused the state chunk";
  return false;
}

bool readWholeFile(const std::string& path, std::string& bytes, std::string& error) {
  // Binary mode keeps Windows from translating line ends inside the chunk.
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error = "cannot read " + path;
    return false;
  }
  bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return true;
}

bool loadStateFile(const HostedPlugin& plugin, const std::string& path, std::string& error) {
  std::string bytes;
  if (!readWholeFile(path, bytes, error)) return false;
  // readWholeFile accepts an empty file, so it is stopped here before the plug-in gets a chunk of
  // size 0.
  if (bytes.empty()) {
    error = path + " is empty";
    return false;
  }
  return setPluginChunk(plugin, bytes, error);
}

bool saveStateFile(const HostedPlugin& plugin, const std::string& path, std::string& error) {
  std::string bytes;
  // Fetched before the file is opened: opening truncates, and a plug-in with no chunk must not
  // cost the user an existing file.
  if (!pluginChunk(plugin, bytes, error)) return false;
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  // The flush brings out write errors while they can still be reported; the destructor would
  // swallow them.
  if (file.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) && file.flush()) return true;
  error = "cannot write " + path;
  return false;
}
