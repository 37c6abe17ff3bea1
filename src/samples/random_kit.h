// Drawing a kit of sixteen files from the pool at random, each pad from files that sound its part.
#pragma once

#include <array>
#include <filesystem>
#include <random>
#include <vector>

#include "engine/voice/pad_channel.h"

using KitFiles = std::array<std::filesystem::path, kPadCount>;

// For each pad a file whose path, lower-cased, contains the pad's keyword ("hat" matches every file
// under "04_HiHats"), uniformly at random; a pad with no such file gets any file of the pool. All
// empty for an empty pool.
KitFiles chooseRandomKit(const std::vector<std::filesystem::path>& pool, std::mt19937& random);
