/*
 * Draws a file for each pad in two passes: first from the paths that contain the pad's keyword,
 * then from the whole pool for pads still empty. Each draw is independent, so one file can land on
 * several pads.
 */
#include "samples/random_kit.h"

#include <string>

#include "samples/file_names.h"
#include "samples/sample_library.h"

namespace {

const std::filesystem::path& pick(const std::vector<const std::filesystem::path*>& candidates, std::mt19937& random) {
  // The list must not be empty, as size() - 1 would wrap round to a huge index.
  std::uniform_int_distribution<std::size_t> index(0, candidates.size() - 1);
  return *candidates[index(random)];
}

}  // namespace

KitFiles chooseRandomKit(const std::vector<std::filesystem::path>& pool, std::mt19937& random) {
  KitFiles kit;
  if (pool.empty()) return kit;
  std::vector<std::string> texts;
  std::vector<const std::filesystem::path*> everything;
  for (const std::filesystem::path& path : pool) {
    // Lower-cased once per file here rather than again for each pad.
    texts.push_back(lowerAscii(sevenBitText(path)));
    everything.push_back(&path);
  }
  for (int pad = 0; pad < kPadCount; ++pad) {
    std::vector<const std::filesystem::path*> candidates;
    for (std::size_t i = 0; i < pool.size(); ++i)
      if (texts[i].find(kRandomKitKeywords[pad]) != std::string::npos) candidates.push_back(&pool[i]);
    if (!candidates.empty()) kit[pad] = pick(candidates, random);
  }
  // The pads without a keyword match draw afterwards, from the whole pool.
  for (std::filesystem::path& path : kit)
    if (path.empty()) path = pick(everything, random);
  return kit;
}
