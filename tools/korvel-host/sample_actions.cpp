/*
 * Turns each action into one or more SampleRequest blocks for the plug-in and stops at the first
 * one that fails. runSampleActions picks loadFile, chopFile or useLibrary by kind; each parses its
 * text, fills in a request and hands it to send, which does the dispatching. Nothing is rolled
 * back, so pads filled before a failure stay filled.
 */
#include "sample_actions.h"

#include <cstring>

#include "shared/vendor_requests.h"
#include "song_time.h"

namespace {

constexpr int kPads = 16;
constexpr int kLibraryStepDirection = 1;

// Clearing the reply first means that any text found there after a failed call came from the
// plug-in; otherwise the general message is used. Only a result of exactly 1 counts as done.
bool send(const HostedPlugin& plugin, SampleRequest& request, const std::string& what, std::string& error) {
  request.reply[0] = '\0';
  const VstIntPtr done = dispatch(plugin, effVendorSpecific, kSampleRequestCode, sizeof(SampleRequest), &request);
  if (done == 1) return true;
  error = what + ": " + (request.reply[0] ? request.reply : "the plug-in does not take files");
  return false;
}

// "PAD=FILE[@START]": PAD 1..16 as the panel numbers the pads, START seconds into the file.
bool loadFile(const HostedPlugin& plugin, const std::string& text, std::string& error) {
  // Splits at the first '=', so a file name may hold more of them: "3=a=b.wav" is pad 3 and file
  // "a=b.wav".
  const size_t equals = text.find('=');
  long long pad = 0;
  if (equals == std::string::npos || !parseBoundedInt(text.substr(0, equals), 1, kPads, pad)) {
    error = "bad --load \"" + text + "\": expected PAD=FILE[@START] with PAD 1..16";
    return false;
  }
  std::string file = text.substr(equals + 1);
  double start = -1.0;
  // A file name may hold '@' itself: only a number after the last one is a start.
  const size_t at = file.rfind('@');
  if (at != std::string::npos && parseFiniteNumber(file.substr(at + 1), start) && start >= 0.0) file.resize(at);
  else start = -1.0;
  // The request counts pads from 0 and only points at the characters of file, which must stay
  // alive and unchanged until send returns.
  SampleRequest request{kRequestLoadFile, static_cast<int>(pad - 1), static_cast<float>(start), 0, file.c_str(), {}};
  return send(plugin, request, "pad " + std::to_string(pad) + " did not load " + file, error);
}

// "FILE[:transient|:equal]", onto pads 1..16.
bool chopFile(const HostedPlugin& plugin, const std::string& text, std::string& error) {
  std::string file = text;
  int option = 0;
  // At most one suffix is cut: "a.wav:equal" gives "a.wav" with option 1, while ":transient" or no
  // suffix gives 0. The size test keeps a name that is nothing but a suffix whole.
  for (const char* suffix : {":transient", ":equal"}) {
    const size_t length = std::strlen(suffix);
    if (file.size() > length && file.compare(file.size() - length, length, suffix) == 0) {
      file.resize(file.size() - length);
      option = std::strcmp(suffix, ":equal") == 0 ? 1 : 0;
      break;
    }
  }
  SampleRequest request{kRequestChopFile, 0, -1.0f, option, file.c_str(), {}};
  return send(plugin, request, "could not chop " + file, error);
}

// The folder as the library, then every pad one step into it, as "NEXT SAMPLE >" on each pad.
bool useLibrary(const HostedPlugin& plugin, const std::string& folder, std::string& error) {
  SampleRequest request{kRequestLibraryRoot, 0, -1.0f, 0, folder.c_str(), {}};
  if (!send(plugin, request, "could not use " + folder + " as the library", error)) return false;
  // The root has to be accepted before any pad can step into it. The step requests carry no path,
  // only a pad and a direction, and the first pad that fails ends the loop.
  for (int pad = 0; pad < kPads; ++pad) {
    SampleRequest step{kRequestStepPad, pad, -1.0f, kLibraryStepDirection, nullptr, {}};
    if (!send(plugin, step, "pad " + std::to_string(pad + 1) + " found no sample in " + folder, error)) return false;
  }
  return true;
}

}  // namespace

bool runSampleActions(const HostedPlugin& plugin, const std::vector<SampleAction>& actions, std::string& error) {
  for (const SampleAction& action : actions) {
    bool done = action.kind == SampleAction::load    ? loadFile(plugin, action.text, error)
                : action.kind == SampleAction::chop ? chopFile(plugin, action.text, error)
                                                     : useLibrary(plugin, action.text, error);
    if (!done) return false;
  }
  return true;
}
