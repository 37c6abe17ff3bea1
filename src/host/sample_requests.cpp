/*
 * Carries out one request to load a file onto a pad, chop a file, index a library folder or step a
 * pad's sound. answerSampleRequest checks the record's size and pointer before reading it, turns
 * its text into a path and passes both to carryOut, which chooses the action by kind. Results from
 * there go through reply, which writes a text into the caller's own record and hands back the flag
 * that becomes 1 or 0.
 */
#include "host/sample_requests.h"

#include <cstring>
#include <new>

#include "host/host_text.h"
#include "host/pad_files.h"
#include "host/plugin_instance.h"
#include "samples/file_names.h"
#include "shared/vendor_requests.h"

namespace {

bool reply(SampleRequest& request, bool done, const char* text) {
  copyHostText(request.reply, text, sizeof(request.reply));
  return done;
}

bool reply(SampleRequest& request, WaveStatus status) {
  return reply(request, status == WaveStatus::loaded, waveStatusText(status));
}

bool carryOut(PluginInstance& instance, SampleRequest& request, const std::filesystem::path& path) {
  const bool onPad = request.pad >= 0 && request.pad < kPadCount;
  switch (request.kind) {
    case kRequestLoadFile: {
      if (!onPad) return reply(request, false, "NO SUCH PAD");
      const WaveStatus status = loadFileIntoPad(instance, request.pad, path, request.startSeconds, LoadSlicing::none);
      // The folder is noted only after a successful load, so a refused file leaves the pad's noted
      // folder as it was.
      if (status == WaveStatus::loaded) notePadFolder(instance.library, instance.engine.pads[request.pad], request.pad, path);
      return reply(request, status);
    }
    case kRequestChopFile:
      // The request's own pad is not consulted: the chop is given pad 0, and an option other than
      // 1 means slicing at transients.
      return reply(request, loadFileIntoPad(instance, 0, path, -1.0f,
                                            request.option == 1 ? LoadSlicing::equal : LoadSlicing::transients));
    case kRequestLibraryRoot:
      instance.library.hostRoot = path;
      scanLibrary(instance.library);
      // Success is judged by the scan's effect: hostRoot must be set before scanLibrary, and
      // libraryRoot equals the path afterwards only if the scan settled on it.
      return reply(request, instance.library.libraryRoot == path,
                   instance.library.libraryRoot == path ? "LIBRARY INDEXED" : "NO CATEGORY FOLDERS THERE");
    case kRequestStepPad:
      if (!onPad) return reply(request, false, "NO SUCH PAD");
      return reply(request, stepPadSound(instance, request.pad, request.option), "NOTHING TO STEP TO");
    default: return reply(request, false, "UNKNOWN REQUEST");
  }
}

}  // namespace

VstIntPtr answerSampleRequest(PluginInstance& instance, VstIntPtr value, void* ptr) {
  // A record of another size may have another layout, so it is refused before the cast and gets no
  // reply text.
  if (value != static_cast<VstIntPtr>(sizeof(SampleRequest)) || !ptr) return 0;
  auto& request = *static_cast<SampleRequest*>(ptr);
  std::filesystem::path path;
  // Looking one byte past the limit tells a path of exactly kLongestPathBytes from a longer one,
  // without searching further for the terminator.
  const std::size_t length = request.path ? strnlen(request.path, kLongestPathBytes + 1) : 0;
  if (request.kind != kRequestStepPad && (length == 0 || length > kLongestPathBytes))
    return reply(request, false, "NO FILE NAMED") ? 1 : 0;
  if (length > 0 && !pathFromUtf8(std::string(request.path, length), path))
    return reply(request, false, "THE FILE NAME IS NO UTF-8") ? 1 : 0;
  try {
    return carryOut(instance, request, path) ? 1 : 0;
  } catch (const std::bad_alloc&) {
    return reply(request, false, "NOT ENOUGH MEMORY") ? 1 : 0;
  }
}
