// kit-export <kit 0..319> <pad 0..15|all> <sample-rate Hz> <output-folder>
// Writes each chosen pad of the kit as kitKKK_padPP.wav, synthesized exactly as the
// plug-in does on a kit change (pads in order, on one thread, from a fresh noise stream).
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "engine/voice/pad_channel.h"
#include "kits/kit_table.h"
#include "kits/pad_synthesis.h"
#include "wave_writer.h"

namespace {

// An int copy for parseInt's upper bound. The usage text spells its limits out as digits, so a
// changed limit needs the text changed too.
constexpr int kHighestRate = static_cast<int>(kHighestSynthesisRate);

const char* const kUsage =
    "usage: kit-export <kit 0..319> <pad 0..15|all> <sample-rate 1..768000> <output-folder>\n";

// The whole text must be one number: "12x" stops at the x and fails, as does an empty text or one
// too large for int. A number outside low..high also returns false, but value has been overwritten
// by then.
bool parseInt(const char* text, int low, int high, int& value) {
  const char* end = text + std::strlen(text);
  const auto [stop, error] = std::from_chars(text, end, value);
  return error == std::errc() && stop == end && stop != text && value >= low && value <= high;
}

// firstPad and lastPad are both included, so a single pad has the same number in each.
struct ExportRequest {
  int kit = 0;
  int firstPad = 0;
  int lastPad = 0;
  int sampleRate = 0;
  std::filesystem::path folder;
};

bool parseRequest(int argc, char** argv, ExportRequest& request) {
  if (argc != 5) return false;
  if (!parseInt(argv[1], 0, kKitCount - 1, request.kit)) return false;
  if (std::strcmp(argv[2], "all") == 0) {
    request.firstPad = 0;
    request.lastPad = kPadCount - 1;
  } else if (parseInt(argv[2], 0, kPadCount - 1, request.firstPad)) {
    request.lastPad = request.firstPad;
  } else {
    return false;
  }
  if (!parseInt(argv[3], 1, kHighestRate, request.sampleRate)) return false;
  request.folder = argv[4];
  return !request.folder.empty();
}

// Kit and pad keep their numbering from 0: kit 7, pad 3 gives kit007_pad03.wav.
std::filesystem::path waveName(int kit, int pad) {
  char name[32];
  std::snprintf(name, sizeof name, "kit%03d_pad%02d.wav", kit, pad);
  return name;
}

}  // namespace

int main(int argc, char** argv) {
  ExportRequest request;
  if (!parseRequest(argc, argv, request)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  std::error_code error;
  std::filesystem::create_directories(request.folder, error);
  // An existing folder is no error, though create_directories returns false for it, so the error
  // code is tested instead of the result.
  if (error) {
    std::fprintf(stderr, "kit-export: cannot create the output folder: %s\n", error.message().c_str());
    return 1;
  }
  std::printf("kit %03d \"%s\"\n", request.kit, kitRow(request.kit).name);
  // Earlier pads are rendered too, unwritten, so each sound draws the noise a kit change would.
  RandomStream noise;
  // For pad 5 alone this renders 0 to 5 and writes only 5. Later pads are left out, as they come
  // after it in the noise stream.
  for (int pad = 0; pad <= request.lastPad; ++pad) {
    const PadSound sound =
        renderPadSound(static_cast<std::uint32_t>(pad), request.kit, static_cast<float>(request.sampleRate), noise);
    if (pad < request.firstPad) continue;
    const std::filesystem::path path = request.folder / waveName(request.kit, pad);
    // The header takes the rate the sound reports, not the requested one. A failed write ends the
    // run, and files written before it stay.
    if (!writeFloatWave(path, sound.left, sound.right, sound.sampleRate)) {
      std::fprintf(stderr, "kit-export: cannot write %s\n", path.string().c_str());
      return 1;
    }
    std::printf("pad %02d  %-24s %7zu frames at %d Hz  %s\n", pad, sound.name, sound.left.size(), sound.sampleRate,
                path.string().c_str());
  }
  return 0;
}
