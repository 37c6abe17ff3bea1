// Probe steps on the state chunk: get it, set it from a file or from the step's text.
#include <iterator>

#include "json_writer.h"
#include "probe_steps.h"
#include "state_file.h"

namespace {

// Prints the length and the text, or writes the text to FILE.
std::string getChunkStep(ProbeContext& context, const ProbeArguments& arguments, bool& failed) {
  if (arguments.size() > 1) {
    failed = true;
    return {};
  }
  std::string bytes, error;
  if (!pluginChunk(context.plugin, bytes, error)) return "error: " + error;
  if (arguments.empty()) return std::to_string(bytes.size()) + " " + jsonQuoted(bytes);
  if (!saveStateFile(context.plugin, arguments[0], error)) return "error: " + error;
  return std::to_string(bytes.size()) + " written";
}

// effSetChunk's answer for the bytes of FILE, or of TEXT (the step's words, joined by spaces).
std::string setChunkStep(ProbeContext& context, const ProbeArguments& arguments, bool& failed, bool fromFile) {
  if (arguments.empty() || (fromFile && arguments.size() != 1)) {
    failed = true;
    return {};
  }
  std::string bytes, error;
  if (fromFile && !readWholeFile(arguments[0], bytes, error)) return "error: " + error;
  for (const std::string& word : arguments)
    if (!fromFile) bytes += (bytes.empty() ? "" : " ") + word;
  return std::to_string(dispatch(context.plugin, effSetChunk, 0, static_cast<VstIntPtr>(bytes.size()), bytes.data()));
}

std::string setChunkFileStep(ProbeContext& context, const ProbeArguments& arguments, bool& failed) {
  return setChunkStep(context, arguments, failed, true);
}

std::string setChunkTextStep(ProbeContext& context, const ProbeArguments& arguments, bool& failed) {
  return setChunkStep(context, arguments, failed, false);
}

const ProbeStep kChunkSteps[] = {
    {"getChunk", "getChunk [FILE]  (effGetChunk: prints the length and the text, or writes the text to FILE)",
     getChunkStep},
    {"setChunkFile", "setChunkFile FILE  (effSetChunk with the file's bytes; prints the answer)", setChunkFileStep},
    {"setChunkText", "setChunkText TEXT  (effSetChunk with the text, without a terminator; prints the answer)",
     setChunkTextStep},
};

}  // namespace

ProbeStepTable chunkProbeSteps() { return {kChunkSteps, std::size(kChunkSteps)}; }
