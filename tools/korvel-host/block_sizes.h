// The sizes of the blocks a render hands the plug-in: one size, or sizes drawn from a range, as
// hosts that follow their own buffer or a live input's timing do.
#pragma once

#include <cstdint>
#include <string>

struct BlockSizes {
  int fixed = 512;
  int randomLow = 0;  // a range while randomHigh > 0
  int randomHigh = 0;
  std::uint32_t state = 1;  // the draws are the same on every run and platform
};

// "random:LOW..HIGH" with 1 <= LOW <= HIGH <= maxBlock; false with a one-line error.
bool parseRandomBlocks(const std::string& text, int maxBlock, int& low, int& high, std::string& error);
// The largest block the plug-in will be given.
int largestBlock(const BlockSizes& sizes);
// The next block's frames, never more than `remaining` or than `limit` when limit is not -1.
int nextBlockFrames(BlockSizes& sizes, long long remaining, long long limit);
