/*
 * Parses a range of block sizes and picks the size of each block, either fixed or drawn from that
 * range with the generator state kept in BlockSizes.
 */
#include "block_sizes.h"

#include <algorithm>

#include "song_time.h"

namespace {

constexpr const char* kRandomPrefix = "random:";

}  // namespace

bool parseRandomBlocks(const std::string& text, int maxBlock, int& low, int& high, std::string& error) {
  const std::string prefix = kRandomPrefix;
  const size_t dots = text.find("..");
  long long first = 0, last = 0;
  // LOW is the lower bound for HIGH, so 64..32 fails; low and high are set only on success.
  if (text.rfind(prefix, 0) != 0 || dots == std::string::npos ||
      !parseBoundedInt(text.substr(prefix.size(), dots - prefix.size()), 1, maxBlock, first) ||
      !parseBoundedInt(text.substr(dots + 2), first, maxBlock, last)) {
    error = "bad --blocks \"" + text + "\": expected random:LOW..HIGH with 1 <= LOW <= HIGH <= " +
            std::to_string(maxBlock) + " (one size is --block N)";
    return false;
  }
  low = static_cast<int>(first);
  high = static_cast<int>(last);
  return true;
}

int largestBlock(const BlockSizes& sizes) { return sizes.randomHigh > 0 ? sizes.randomHigh : sizes.fixed; }

int nextBlockFrames(BlockSizes& sizes, long long remaining, long long limit) {
  long long frames = sizes.fixed;
  if (sizes.randomHigh > 0) {
    // Unsigned wraparound is part of the generator.
    sizes.state = sizes.state * 1664525u + 1013904223u;
    // Both ends count: 64..128 gives a span of 65 and offsets 0 to 64.
    const auto span = static_cast<std::uint32_t>(sizes.randomHigh - sizes.randomLow + 1);
    frames = sizes.randomLow + static_cast<long long>((sizes.state >> 8) % span);
  }
  // Shortening comes after the draw, so a shortened block still uses up one draw.
  frames = std::min(frames, remaining);
  if (limit >= 0) frames = std::min(frames, limit);
  return static_cast<int>(frames);
}
