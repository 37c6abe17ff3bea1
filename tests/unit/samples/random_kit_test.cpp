/*
 * Draws a file for each pad of a kit from a pool of paths, matching words for the pad's part
 * against folder and file names. The tests fix the generator's seed and check the matching, the
 * evenness of the draw and the empty pool.
 */
#include "samples/random_kit.h"

#include <gtest/gtest.h>

namespace {

TEST(RandomKit, EachPadDrawsFromTheFilesOfItsPart) {
  const std::vector<std::filesystem::path> pool = {
      "/lib/01_Kicks/Deep.wav", "/lib/04_HiHats/Closed.wav", "/lib/02_Snares/Crack.wav",
      "/lib/x/CLAP big.wav",    "/lib/x/ride bell.wav",      "/lib/x/other.wav",
  };
  // The pads checked by name have one matching path each, so their results do not depend on the
  // seed.
  std::mt19937 random(7);
  const KitFiles kit = chooseRandomKit(pool, random);
  EXPECT_EQ(kit[0], pool[0]);  // "kick", found in the folder name
  EXPECT_EQ(kit[1], pool[2]);  // "snare"
  EXPECT_EQ(kit[2], pool[3]);  // "clap", in any case
  EXPECT_EQ(kit[4], pool[1]);  // "hat" in "HiHats"
  EXPECT_EQ(kit[7], pool[4]);  // "ride"
  // No "cowbell" anywhere: any file of the pool.
  EXPECT_NE(std::find(pool.begin(), pool.end(), kit[10]), pool.end());
}

TEST(RandomKit, DrawsAreUniformOverTheCandidates) {
  const std::vector<std::filesystem::path> pool = {"/a/kick1.wav", "/a/kick2.wav", "/a/kick3.wav", "/a/snare.wav"};
  int counts[3] = {};
  // One generator runs through all the draws; seeding it inside the loop would repeat the same kit
  // 3000 times.
  std::mt19937 random(1);
  for (int draw = 0; draw < 3000; ++draw) {
    const KitFiles kit = chooseRandomKit(pool, random);
    for (int k = 0; k < 3; ++k) counts[k] += kit[0] == pool[static_cast<std::size_t>(k)];
  }
  // Three candidates share 3000 draws, about 1000 each. If the snare were drawn too, each would
  // get about 750, below the 850 allowed.
  for (int count : counts) EXPECT_NEAR(count, 1000, 150);
}

TEST(RandomKit, AnEmptyPoolGivesNoFiles) {
  std::mt19937 random(1);
  for (const std::filesystem::path& path : chooseRandomKit({}, random)) EXPECT_TRUE(path.empty());
}

}  // namespace
