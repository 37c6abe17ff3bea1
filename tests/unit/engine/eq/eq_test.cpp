/*
 * Tests the EQ by comparing what the chain stores, filters and reports with a second source of the
 * same answer: fixed numbers, a band designed on its own, a copy that keeps running beside the
 * chain, or the analytic response. Setters are judged by the coefficients they leave behind, band
 * list edits by whether the filter memory of the bands that stay survives. The closing
 * parameterised suite runs two equally shaped chains over one signal, one fed sample by sample and
 * one in spans of changing length. It compares output and memory bit for bit after each span, so
 * both chains must get the same changes at the same sample.
 */
#include "engine/eq/eq.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

// Holds the chain on the heap with the default bands installed for the given rate. The two
// operators lend it out as a reference or a pointer, so the engine's free functions can take it as
// `*c`.
struct Chain {
  std::unique_ptr<EqChain> chain = std::make_unique<EqChain>();
  explicit Chain(float rate = 44100.0f) { installDefaultEqBands(*chain, rate); }
  EqChain& operator*() { return *chain; }
  EqChain* operator->() { return chain.get(); }
};

// Designs a band straight from its parameters, past the setters and their clamps. That makes it
// both the reference for what a setter should have computed and the way to reach values no setter
// lets through, such as a gain of 60 dB.
EqBand designed(int type, float freq, float gainDb, float q, float rate = 44100.0f) {
  EqBand band;
  band.type = type;
  band.freq = freq;
  band.gainDb = gainDb;
  band.q = q;
  computeCoefficients(band, rate);
  return band;
}

// Exact equality is intended: both sides come from the same design code, so they agree to the last
// bit when the limited inputs agree. A tolerance would hide a clamp that is slightly off.
void expectSameCoefficients(const EqBand& a, const EqBand& b) {
  EXPECT_EQ(a.b0, b.b0);
  EXPECT_EQ(a.b1, b.b1);
  EXPECT_EQ(a.b2, b.b2);
  EXPECT_EQ(a.a1, b.a1);
  EXPECT_EQ(a.a2, b.a2);
}

// A deterministic test signal in -1..1.
float noiseAt(int i) { return static_cast<float>(std::sin(i * 0.731) * 0.6 + std::sin(i * 2.917) * 0.3); }

TEST(EqDefaults, FourBandsFromTheTableAndNeutralSpareSlots) {
  Chain c;
  ASSERT_EQ(getEqBandCount(*c), 4);
  const float freqs[] = {80.0f, 500.0f, 3000.0f, 10000.0f};
  const int types[] = {EqLowShelf, EqBell, EqBell, EqHighShelf};
  const float qs[] = {0.7f, 1.4f, 1.4f, 0.7f};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(getEqFreq(*c, i), freqs[i]);
    EXPECT_EQ(getEqType(*c, i), types[i]);
    EXPECT_EQ(getEqQ(*c, i), qs[i]);
    EXPECT_EQ(getEqGain(*c, i), 0.0f);
    EXPECT_TRUE(c->bands[i].enabled);
  }
  // Slots past the four in use must already hold neutral values, since raising the band count
  // brings them into use without setting them first.
  for (int i = 4; i < kEqSlots; ++i) {
    EXPECT_EQ(getEqFreq(*c, i), 1000.0f);
    EXPECT_EQ(getEqGain(*c, i), 0.0f);
    EXPECT_EQ(getEqQ(*c, i), 1.0f);
    EXPECT_EQ(getEqType(*c, i), EqBell);
  }
  // Out-of-range bands answer the defaults and ignore setters.
  EXPECT_EQ(getEqFreq(*c, 24), 1000.0f);
  EXPECT_EQ(getEqGain(*c, -1), 0.0f);
  EXPECT_EQ(getEqQ(*c, 99), 1.0f);
  EXPECT_EQ(getEqType(*c, 24), 0);
  // A 5 dB gain that landed in a band in use would make the chain active, so the inactive answer
  // below also shows that the setter dropped it.
  setEqFreq(*c, 24, 50.0f);
  setEqGain(*c, -1, 5.0f);
  EXPECT_FALSE(isEqActive(*c));
}

TEST(EqBell, ZeroDecibelsIsAnExactIdentityAndSkippedByTheResponse) {
  Chain c;  // all four default bands sit at 0 dB
  for (int i = 0; i < 2000; ++i) {
    float l = noiseAt(i), r = noiseAt(i + 77);
    const float inL = l, inR = r;
    // Processing overwrites l and r in place, which is why the inputs were copied first. The
    // comparison is exact because a band at 0 dB may not even add rounding noise.
    processEqChain(*c, l, r);
    ASSERT_EQ(l, inL) << i;
    ASSERT_EQ(r, inR) << i;
  }
  for (float hz : {30.0f, 500.0f, 3000.0f, 15000.0f}) EXPECT_NEAR(eqResponseDb(*c, hz), 0.0f, 1e-6f);

  // A lone 0 dB bell computed the long way (memory not in step) still passes the signal.
  EqBand bell = designed(EqBell, 700.0f, 0.0f, 2.0f);
  // At 0 dB the two halves of the filter match, so the error between output and input depends only
  // on the memory it started with. Unequal x1 and y1 create such an error; it dies away over the
  // 4000 samples, hence a tolerance here instead of equality.
  bell.x1L = 0.25, bell.y1L = -0.1;
  float l = 0.0f, r = 0.0f;
  for (int i = 0; i < 4000; ++i) {
    l = noiseAt(i), r = noiseAt(i + 5);
    processBand(bell, l, r);
  }
  EXPECT_NEAR(l, noiseAt(3999), 1e-6f);
  EXPECT_NEAR(r, noiseAt(4004), 1e-6f);
}

TEST(EqSetters, FrequencyGainAndQAreClampedAndRecomputed) {
  // A rate of 32 kHz puts the design limit below the setter's own 20 kHz limit, so the two can be
  // told apart: the getter still answers 20000 while the coefficients are those of 15680.
  Chain c(32000.0f);
  setEqFreq(*c, 1, 25000.0f);
  EXPECT_EQ(getEqFreq(*c, 1), 20000.0f);
  // At 32 kHz the design frequency is limited to 0.49 x 32000 = 15680 Hz.
  expectSameCoefficients(c->bands[1], designed(EqBell, 15680.0f, 0.0f, 1.4f, 32000.0f));
  setEqFreq(*c, 1, 5.0f);
  EXPECT_EQ(getEqFreq(*c, 1), 20.0f);

  setEqGain(*c, 2, 30.0f);
  EXPECT_EQ(getEqGain(*c, 2), 18.0f);
  setEqGain(*c, 2, -30.0f);
  EXPECT_EQ(getEqGain(*c, 2), -18.0f);
  // Q is held to 0.1..20. The coefficient check further down uses the last values stored, -18 dB
  // and 20, with the frequency still at its default of 3000 Hz.
  setEqQ(*c, 2, 0.01f);
  EXPECT_EQ(getEqQ(*c, 2), 0.1f);
  setEqQ(*c, 2, 50.0f);
  EXPECT_EQ(getEqQ(*c, 2), 20.0f);
  expectSameCoefficients(c->bands[2], designed(EqBell, 3000.0f, -18.0f, 20.0f, 32000.0f));

  setEqType(*c, 2, 9);  // stored as given, filtered as a notch
  EXPECT_EQ(getEqType(*c, 2), 9);
  expectSameCoefficients(c->bands[2], designed(EqNotch, 3000.0f, -18.0f, 20.0f, 32000.0f));
}

TEST(EqCoefficients, GainRestoredBeyondTheSetterRangeIsLimitedTo48dB) {
  // At its centre frequency a bell's response equals its gain, so this reads back the gain the
  // design really used. 30 dB lies above the setters' 18 but below 48 and passes unchanged; 60
  // comes out as 48.
  const EqBand at30 = designed(EqBell, 1000.0f, 30.0f, 2.0f);
  EXPECT_NEAR(bandResponseDb(at30, 1000.0, 44100.0), 30.0, 1e-6);
  EXPECT_NEAR(bandResponseDb(designed(EqBell, 1000.0f, 60.0f, 2.0f), 1000.0, 44100.0), 48.0, 1e-6);
  expectSameCoefficients(designed(EqBell, 1000.0f, 60.0f, 2.0f), designed(EqBell, 1000.0f, 48.0f, 2.0f));
}

TEST(EqCoefficients, ShelvesIgnoreQ) {
  for (int type : {EqLowShelf, EqHighShelf}) {
    const EqBand soft = designed(type, 800.0f, 9.0f, 0.3f);
    const EqBand sharp = designed(type, 800.0f, 9.0f, 12.0f);
    expectSameCoefficients(soft, sharp);
    // Measured far out on the shelf's own side, where it has almost reached its full 9 dB; the
    // wide tolerance covers the small remainder.
    EXPECT_NEAR(bandResponseDb(soft, type == EqLowShelf ? 20.0 : 20000.0, 44100.0), 9.0, 0.1);
  }
  // The counterpart: the same two Q values must change a bell, otherwise the equality above would
  // also hold for a design that ignored Q everywhere.
  const EqBand bellSoft = designed(EqBell, 800.0f, 9.0f, 0.3f);
  const EqBand bellSharp = designed(EqBell, 800.0f, 9.0f, 12.0f);
  EXPECT_NE(bellSoft.b1, bellSharp.b1);
}

TEST(EqCoefficients, TypeShapesAtTheirCornerFrequencies) {
  struct Case {
    int type;
    double hz;
    double expectedDb;
  } cases[] = {
      {EqLowPass, 1000.0, -3.0103},   {EqHighPass, 1000.0, -3.0103}, {EqLowPass, 20.0, 0.0},
      {EqHighPass, 18000.0, 0.0},     {EqBell, 1000.0, 6.0},
  };
  for (const Case& c : cases) {
    // With Q at 1/sqrt(2) a second-order pass filter is down by exactly that factor at its corner:
    // 20 x log10(0.7071) = -3.01 dB. The 6 dB gain goes to every case, but only the bell may show
    // it.
    const EqBand band = designed(c.type, 1000.0f, 6.0f, 0.70710678f);
    EXPECT_NEAR(bandResponseDb(band, c.hz, 44100.0), c.expectedDb, 0.05) << c.type << " at " << c.hz;
  }
  // A notch has a zero at its centre, so the result is minus infinity or whatever rounding leaves
  // of it. Only an upper bound can be tested.
  const EqBand notch = designed(EqNotch, 1000.0f, 0.0f, 4.0f);
  EXPECT_LT(bandResponseDb(notch, 1000.0, 44100.0), -60.0);
}

TEST(EqBandList, TwentyFifthBandRefusedAndLastBandKept) {
  Chain c;
  // Each call must return the index of the slot it filled. Slot 23 therefore gets 2300 Hz, and
  // finding that value after the refused call shows the last band was not overwritten.
  for (int i = 4; i < kEqSlots; ++i) EXPECT_EQ(addEqBand(*c, 100.0f * static_cast<float>(i), 1.0f, 2.0f), i);
  EXPECT_EQ(addEqBand(*c, 1234.0f, 3.0f, 1.0f), -1);
  EXPECT_EQ(getEqBandCount(*c), kEqSlots);
  EXPECT_EQ(getEqFreq(*c, 23), 2300.0f);

  // A new band takes the setters' clamps and is a BELL.
  Chain d;
  EXPECT_EQ(addEqBand(*d, 50000.0f, 40.0f, 0.0f), 4);
  EXPECT_EQ(getEqFreq(*d, 4), 20000.0f);
  EXPECT_EQ(getEqGain(*d, 4), 18.0f);
  EXPECT_EQ(getEqQ(*d, 4), 0.1f);
  EXPECT_EQ(getEqType(*d, 4), EqBell);

  // Five bands are in use, so 5 is the first index past the end.
  EXPECT_FALSE(removeEqBand(*d, 5));
  EXPECT_FALSE(removeEqBand(*d, -1));
  // Removing index 0 four times takes out the four defaults, because the rest move down after each
  // call. The added 20 kHz band ends up at index 0 and, being the last one, cannot be removed.
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(removeEqBand(*d, 0));
  EXPECT_EQ(getEqBandCount(*d), 1);
  EXPECT_FALSE(removeEqBand(*d, 0));
  EXPECT_EQ(getEqBandCount(*d), 1);
  EXPECT_EQ(getEqFreq(*d, 0), 20000.0f);
  EXPECT_FALSE(d->bands[1].enabled);
}

TEST(EqBandList, RemovalKeepsTheMovedBandsMemory) {
  Chain c;
  setEqGain(*c, 0, 6.0f);
  setEqGain(*c, 1, -9.0f);
  setEqGain(*c, 2, 12.0f);
  setEqGain(*c, 3, -4.0f);
  // Fills every band's memory with a signal first; with silent memory, a removal that cleared or
  // mixed up the histories would go unnoticed.
  for (int i = 0; i < 500; ++i) {
    float l = noiseAt(i), r = noiseAt(i + 3);
    processEqChain(*c, l, r);
  }
  // The expected continuation: bands 0, 2 and 3 exactly as they stand.
  EqBand kept[3] = {runningBand(*c, 0), runningBand(*c, 2), runningBand(*c, 3)};
  ASSERT_TRUE(removeEqBand(*c, 1));
  EXPECT_EQ(getEqFreq(*c, 1), 3000.0f);
  EXPECT_EQ(getEqFreq(*c, 2), 10000.0f);
  EXPECT_EQ(getEqBandCount(*c), 3);
  for (int i = 500; i < 800; ++i) {
    float l = noiseAt(i), r = noiseAt(i + 3);
    float el = l, er = r;
    processEqChain(*c, l, r);
    // The copies continue with the same input but without the removed band. Exact agreement over
    // 300 samples needs both the coefficients and the memory of each moved band to have travelled
    // together.
    processBands(kept, 3, el, er);
    ASSERT_EQ(l, el) << i;
    ASSERT_EQ(r, er) << i;
  }
  EXPECT_EQ(c->runningCount, 3);
}

TEST(EqBandList, NewAndResetBandsStartFromSilenceWhileRecomputeKeepsMemory) {
  Chain c;
  setEqGain(*c, 1, 10.0f);
  for (int i = 0; i < 300; ++i) {
    float l = noiseAt(i), r = l;
    processEqChain(*c, l, r);
  }
  const double remembered = runningBand(*c, 1).y1L;
  ASSERT_NE(remembered, 0.0);
  // Moves to another rate in mid-signal. The coefficients are made anew, but the memory has to
  // stay, or a rate change would cut off the sound still ringing.
  recomputeEqChain(*c, 48000.0f);
  float l = 0.0f, r = 0.0f;
  processEqChain(*c, l, r);
  EXPECT_EQ(runningBand(*c, 1).y2L, remembered);  // shifted by one sample, not cleared

  clearEqHistory(*c);
  l = r = 0.0f;
  // Silence in must give exactly silence out now; any memory left over would show up in this one
  // sample.
  processEqChain(*c, l, r);
  EXPECT_EQ(l, 0.0f);
  EXPECT_EQ(runningBand(*c, 1).y1L, 0.0);

  ASSERT_TRUE(removeEqBand(*c, 3));
  EXPECT_EQ(addEqBand(*c, 300.0f, 5.0f, 1.0f), 3);
  l = r = 0.5f;
  processEqChain(*c, l, r);
  // After a single sample x1 and y1 hold that sample, while x2 and y2 hold what the band started
  // with. Zeros here therefore mean it began from silence.
  EXPECT_EQ(runningBand(*c, 3).x2L, 0.0);
  EXPECT_EQ(runningBand(*c, 3).y2L, 0.0);
}

TEST(EqProcess, NonFiniteOutputRestartsTheBandFromSilence) {
  EqBand band = designed(EqBell, 1000.0f, 6.0f, 1.0f);
  // Copied before any sample runs, so it has the same coefficients and an untouched memory. It
  // stands for the state the failing band must fall back to.
  EqBand fresh = band;
  for (int i = 0; i < 50; ++i) {
    float l = noiseAt(i), r = noiseAt(i + 9);
    processBand(band, l, r);
  }
  band.y1L = DBL_MAX;  // the next left output overflows
  float l = 0.3f, r = 0.4f;
  processBand(band, l, r);
  EXPECT_EQ(l, 0.0f);
  // The right channel ran from silence too, exactly as a fresh band fed (0, 0.4).
  float fl = 0.0f, fr = 0.4f;
  processBand(fresh, fl, fr);
  EXPECT_EQ(r, fr);
  for (int i = 0; i < 100; ++i) {
    float al = noiseAt(i), ar = noiseAt(i + 1);
    float bl = al, br = ar;
    processBand(band, al, ar);
    processBand(fresh, bl, br);
    ASSERT_EQ(al, bl);
    ASSERT_EQ(ar, br);
  }

  // Non-finite inputs count as 0; a failing right channel clears both channels' memory
  // but keeps the left output it already made.
  EqBand left = band;
  // The copy is taken before the right channel is spoiled and gets a silent right input, so it
  // yields the left output that a failure on the right must not disturb.
  float expectedL = NAN, unused = 0.0f;
  processBand(left, expectedL, unused);
  band.y1R = -DBL_MAX;
  l = NAN, r = INFINITY;
  processBand(band, l, r);
  EXPECT_EQ(l, expectedL);
  EXPECT_EQ(r, 0.0f);
  EXPECT_EQ(band.x1L, 0.0);
  EXPECT_EQ(band.y1L, 0.0);
  EXPECT_EQ(band.y1R, 0.0);

  // A disabled band must hand both samples through untouched, even with a 12 dB gain designed into
  // it.
  EqBand disabled = designed(EqBell, 1000.0f, 12.0f, 1.0f);
  disabled.enabled = false;
  l = 0.7f, r = -0.2f;
  processBand(disabled, l, r);
  EXPECT_EQ(l, 0.7f);
  EXPECT_EQ(r, -0.2f);
}

TEST(EqActivity, GainAboveTheThresholdOrAShapingTypeMakesTheEqActive) {
  Chain c;
  EXPECT_FALSE(isEqActive(*c));
  // The threshold sits between these two values: 0.05 dB still counts as flat, 0.1 dB does not.
  setEqGain(*c, 2, 0.05f);
  EXPECT_FALSE(isEqActive(*c));
  setEqGain(*c, 2, 0.1f);
  EXPECT_TRUE(isEqActive(*c));
  // Back to 0 dB, so that from here on only the type can make the chain active. A shelf at 0 dB
  // shapes nothing and has to turn it inactive again.
  setEqGain(*c, 2, 0.0f);
  for (int type : {3, 4, 5, 7}) {
    setEqType(*c, 1, type);
    EXPECT_TRUE(isEqActive(*c)) << type;
  }
  setEqType(*c, 1, EqLowShelf);
  EXPECT_FALSE(isEqActive(*c));
  // Only bands in use count.
  setEqType(*c, 10, EqHighPass);
  EXPECT_FALSE(isEqActive(*c));
}

// Steady-state gain of a rendered sine against the analytic response.
TEST(EqResponse, RenderedSineMatchesTheAnalyticMagnitude) {
  Chain c(48000.0f);
  setEqGain(*c, 0, -5.0f);  // low shelf 80 Hz
  setEqGain(*c, 1, 7.5f);   // bell 500 Hz
  setEqQ(*c, 1, 2.0f);
  setEqType(*c, 2, EqHighPass);
  setEqFreq(*c, 2, 40.0f);
  setEqGain(*c, 3, 4.0f);  // high shelf 10 kHz
  ASSERT_EQ(addEqBand(*c, 2500.0f, -12.0f, 4.0f), 4);
  for (float hz : {50.0f, 160.0f, 500.0f, 2500.0f, 6000.0f, 15000.0f}) {
    // Each tone starts from silence, so nothing of the previous one rings into its measurement.
    clearEqHistory(*c);
    const double w = 2.0 * std::numbers::pi * hz / 48000.0;
    double inPower = 0.0, outPower = 0.0;
    for (int i = 0; i < 96000; ++i) {
      float l = static_cast<float>(0.5 * std::sin(w * i)), r = l;
      const float in = l;
      processEqChain(*c, l, r);
      // The first second only lets the filters settle. The second one holds a whole number of
      // cycles, since every test frequency is a whole number of hertz, so no partial cycle
      // distorts the power ratio.
      if (i >= 48000) {
        inPower += static_cast<double>(in) * in;
        outPower += static_cast<double>(l) * l;
      }
    }
    // A ratio of powers, hence the factor 10 and not 20.
    const double measuredDb = 10.0 * std::log10(outPower / inPower);
    EXPECT_NEAR(measuredDb, eqResponseDb(*c, hz), 0.02) << hz << " Hz";
  }
  EXPECT_TRUE(isEqActive(*c));
}

TEST(EqBandList, RestoredCountEnablesExactlyTheSlotsInUse) {
  Chain c;
  // The count is held to 1..kEqSlots, so 0 becomes 1 and 40 becomes every slot. The enabled flags
  // must follow it, for slots switched off as well as on.
  setEqBandCount(*c, 7);
  EXPECT_EQ(getEqBandCount(*c), 7);
  for (int i = 0; i < kEqSlots; ++i) EXPECT_EQ(c->bands[i].enabled, i < 7) << i;
  setEqBandCount(*c, 0);
  EXPECT_EQ(getEqBandCount(*c), 1);
  setEqBandCount(*c, 40);
  EXPECT_EQ(getEqBandCount(*c), kEqSlots);
  resetEq(*c);
  EXPECT_EQ(getEqBandCount(*c), 4);
  EXPECT_EQ(getEqFreq(*c, 3), 10000.0f);
}

// Chains of every kind a span meets: at rest, shaped, transparent bands mixed with filtering
// ones, every slot in use; each ends with its bands back at 0 dB, their memory still ringing.
void shapeEveryBand(EqChain& c, int count) {
  setEqBandCount(c, count);
  // Frequencies climb in steps of 35 Hz, from 35 Hz in band 0 to 840 Hz in band 23. The gains
  // alternate between -3.5 and 4 dB, so no bell is left transparent.
  for (int band = 0; band < count; ++band) {
    setEqType(c, band, band == 0 ? EqHighPass : (band == count - 1 ? EqLowPass : EqBell));
    setEqFreq(c, band, 35.0f * static_cast<float>(band + 1));
    setEqGain(c, band, band % 2 ? 4.0f : -3.5f);
  }
}

// Memory at the edge of the double range: the band's next result overflows and it restarts.
void overflowBandThree(EqChain& c) {
  EqRunningBand& band = c.running[3];
  // In a low-frequency band a1 is close to -2 and a2 close to 1, so y1 and y2 of opposite sign add
  // up instead of cancelling: about 2e308 + 1e308, past the double limit of roughly 1.8e308.
  band.y1L = band.y1R = 1e308;
  band.y2L = band.y2R = -1e308;
}

// One way to set up a chain. Plain function pointers suffice because the lambdas capture nothing,
// and calling the same one on both chains leaves them equal.
struct SpanChainCase {
  const char* name;
  void (*shape)(EqChain&);
  void (*disturb)(EqChain&) = nullptr;  // once, after 1200 samples, in both chains alike
};

const SpanChainCase kSpanChains[] = {
    {"AtRest", [](EqChain&) {}},
    {"Shaped",
     [](EqChain& c) {
       setEqGain(c, 0, 4.0f);
       setEqGain(c, 2, -7.0f);
     }},
    {"MixedKinds",
     [](EqChain& c) {
       setEqType(c, 1, EqHighPass);
       addEqBand(c, 700.0f, 0.0f, 2.0f);  // transparent among filtering bands
       setEqBandCount(c, 6);             // the sixth is in use at 0 dB
     }},
    {"EverySlot",
     [](EqChain& c) {
       setEqBandCount(c, kEqSlots);
       // Every third band stays at 0 dB, which leaves 8 transparent bands and 16 filtering ones in
       // runs of two.
       for (int band = 0; band < kEqSlots; ++band) setEqGain(c, band, band % 3 ? 2.5f : 0.0f);
     }},
    // Runs of six filtering bands take the wide group where the CPU has it; 13 leaves one over.
    {"EverySlotShaped", [](EqChain& c) { shapeEveryBand(c, kEqSlots); }},
    {"ThirteenShaped", [](EqChain& c) { shapeEveryBand(c, 13); }},
    {"WideRunsAmongTransparent",
     [](EqChain& c) {
       shapeEveryBand(c, 20);
       // Band 6 turned transparent splits the 20 into a run of six filtering bands and a run of
       // thirteen.
       setEqGain(c, 6, 0.0f);
     }},
    {"OverflowInAWideGroup", [](EqChain& c) { shapeEveryBand(c, kEqSlots); }, overflowBandThree},
};

// Noise with the samples that end a rest or a band: -0, silence, faults and an overflow.
std::vector<float> spanCourse(int shift) {
  // The shift moves both the noise and the special samples, so with 0 and 170 each fault hits one
  // channel while the other carries ordinary sound. The channels are silent together only from
  // 1070 to 1099. A shift must keep 2100 + shift below 3000.
  std::vector<float> x(3000);
  for (int i = 0; i < 3000; ++i) x[i] = noiseAt(i + shift);
  for (int i = 900; i < 1100; ++i) x[i + shift] = 0.0f;
  x[950 + shift] = -0.0f;
  x[1500 + shift] = std::numeric_limits<float>::quiet_NaN();
  x[1800 + shift] = std::numeric_limits<float>::infinity();
  x[2100 + shift] = FLT_MAX;
  return x;
}

// GoogleTest finds this by name and prints the case's name in messages instead of its raw bytes.
void PrintTo(const SpanChainCase& c, std::ostream* out) { *out << c.name; }

class EqSpan : public ::testing::TestWithParam<SpanChainCase> {};

TEST_P(EqSpan, FiltersAsSampleBySampleOverAnySpans) {
  Chain bySample, bySpan;
  for (EqChain* chain : {&*bySample, &*bySpan}) GetParam().shape(*chain);
  const std::vector<float> left = spanCourse(0), right = spanCourse(170);
  int differing = 0;
  bool backAtZero = false, disturbed = false;
  std::size_t first = 0;
  // Lengths run 1, 2, ... 12, then 23, 34, 45 and so on, so span borders fall at ever different
  // places relative to the silence and the faults. The last span is cut to what is left of the
  // signal.
  for (int length = 1; first < left.size(); length = length < 12 ? length + 1 : length % 300 + 11) {
    const std::size_t frames = std::min<std::size_t>(static_cast<std::size_t>(length), left.size() - first);
    // Changes are made only between spans, where both chains have consumed the same number of
    // samples; inside a span they could not be applied to both at the same point.
    if (!disturbed && first > 1200 && GetParam().disturb) {
      for (EqChain* chain : {&*bySample, &*bySpan}) GetParam().disturb(*chain);
      disturbed = true;
    }
    if (!backAtZero && first > 2400) {
      for (EqChain* chain : {&*bySample, &*bySpan})
        for (int band = 0; band < getEqBandCount(*chain); ++band) setEqGain(*chain, band, 0.0f);
      backAtZero = true;
    }
    // The span call works in place, so it gets copies; the originals still have to feed the
    // sample-by-sample chain.
    std::vector<float> spanL(left.begin() + first, left.begin() + first + frames);
    std::vector<float> spanR(right.begin() + first, right.begin() + first + frames);
    processEqSpan(*bySpan, spanL.data(), spanR.data(), static_cast<int>(frames));
    for (std::size_t i = 0; i < frames; ++i) {
      float l = left[first + i], r = right[first + i];
      processEqChain(*bySample, l, r);
      // Compared as bits because == would take -0 for 0 and would call two equal NaNs different.
      differing += std::bit_cast<std::uint32_t>(l) != std::bit_cast<std::uint32_t>(spanL[i]);
      differing += std::bit_cast<std::uint32_t>(r) != std::bit_cast<std::uint32_t>(spanR[i]);
    }
    // Memory is compared after every span, not just at the end, so a state written back wrongly at
    // a border counts even if the output recovers later.
    for (int band = 0; band < bySample->runningCount; ++band) {
      const EqBand a = runningBand(*bySample, band), b = runningBand(*bySpan, band);
      for (const double EqBand::*field : {&EqBand::x1L, &EqBand::x2L, &EqBand::y1L, &EqBand::y2L, &EqBand::x1R,
                                          &EqBand::x2R, &EqBand::y1R, &EqBand::y2R})
        differing += std::bit_cast<std::uint64_t>(a.*field) != std::bit_cast<std::uint64_t>(b.*field);
    }
    first += frames;
  }
  // One total for the whole course, so a broken kernel gives one failure instead of thousands.
  EXPECT_EQ(differing, 0);
}

INSTANTIATE_TEST_SUITE_P(Chains, EqSpan, ::testing::ValuesIn(kSpanChains),
                         [](const ::testing::TestParamInfo<SpanChainCase>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
