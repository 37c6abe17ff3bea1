// The editor rewrites bands while the audio side filters: every band the audio side runs
// must carry one whole published coefficient set, never a mix of two.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "engine/eq/eq.h"

namespace {

struct Coefficients {
  double b0, b1, b2, a1, a2;
};

Coefficients coefficientsOf(int type, float freq, float gainDb, float q) {
  EqBand band;
  band.type = type;
  band.freq = freq;
  band.gainDb = gainDb;
  band.q = q;
  computeCoefficients(band, 44100.0f);
  return {band.b0, band.b1, band.b2, band.a1, band.a2};
}

bool runsSet(const EqBand& band, const Coefficients& c) {
  return band.b0 == c.b0 && band.b1 == c.b1 && band.b2 == c.b2 && band.a1 == c.a1 && band.a2 == c.a2;
}

TEST(EqPublishConcurrency, AudioSideNeverFiltersWithTornCoefficientsOrBandLists) {
  auto chain = std::make_unique<EqChain>();
  installDefaultEqBands(*chain, 44100.0f);
  setEqGain(*chain, 1, -6.0f);

  // Every band the editor ever publishes, as a whole set.
  const std::vector<Coefficients> known = {
      coefficientsOf(EqLowShelf, 80.0f, 0.0f, 0.7f),    coefficientsOf(EqBell, 500.0f, -6.0f, 1.4f),
      coefficientsOf(EqBell, 500.0f, 6.0f, 1.4f),       coefficientsOf(EqBell, 3000.0f, 0.0f, 1.4f),
      coefficientsOf(EqHighShelf, 10000.0f, 0.0f, 0.7f), coefficientsOf(EqBell, 80.0f, 0.0f, 1.0f),
  };

  std::atomic<bool> done{false};
  std::atomic<int> tornBands{0};
  std::atomic<int> badCounts{0};
  std::thread audio([&] {
    int i = 0;
    while (!done.load(std::memory_order_acquire)) {
      float l = (i++ % 64) < 32 ? 0.25f : -0.25f, r = l;
      processEqChain(*chain, l, r);
      if (chain->runningCount < 4 || chain->runningCount > 5) badCounts.fetch_add(1);
      for (int b = 0; b < chain->runningCount; ++b) {
        bool whole = false;
        for (const Coefficients& c : known) whole = whole || runsSet(runningBand(*chain, b), c);
        if (!whole) tornBands.fetch_add(1);
      }
    }
  });

  for (int round = 0; round < 3000; ++round) {
    setEqGain(*chain, 1, round % 2 ? 6.0f : -6.0f);
    // The band list changes length and order: a band moves down, a new one is appended.
    if (round % 5 == 0) {
      const int added = addEqBand(*chain, 80.0f, 0.0f, 1.0f);
      ASSERT_EQ(added, 4);
      ASSERT_TRUE(removeEqBand(*chain, added));
    }
  }
  done.store(true, std::memory_order_release);
  audio.join();

  EXPECT_EQ(tornBands.load(), 0);
  EXPECT_EQ(badCounts.load(), 0);
  float l = 0.0f, r = 0.0f;
  processEqChain(*chain, l, r);
  EXPECT_TRUE(runsSet(runningBand(*chain, 1), known[2]));  // the last edit (+6 dB) is the one in use
  EXPECT_EQ(chain->runningCount, 4);
}

}  // namespace
