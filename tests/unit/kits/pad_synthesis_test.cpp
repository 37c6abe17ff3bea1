/*
 * Tests the path from a kit row to the sound stored in a pad. selectKit fills the kit's pads and
 * records the current kit, synthesizePad does one pad, and renderPadSound works without an
 * instance, drawing noise from a stream its caller supplies. The settings tests call kickSettings
 * and snareSettings directly to see the derived lengths and rates before any audio exists. Others
 * inspect the committed samples: sizes, quantising, repeatability, slices and the channel fields
 * that a commit resets or keeps.
 */
#include "kits/pad_synthesis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/kit_selection.h"
#include "host/plugin_instance.h"
#include "kits/kick_synthesis.h"
#include "kits/kit_table.h"
#include "kits/snare_synthesis.h"
#include "kits/soft_clip.h"
#include "kits/synth_primitives.h"

namespace {

// Gives each test its own PluginInstance, so the current kit, host rate and pad state start fresh
// and nothing carries over between tests.
class PadSynthesis : public ::testing::Test {
 protected:
  std::unique_ptr<PluginInstance> instance = std::make_unique<PluginInstance>();

  // Returns a reference into the live pad, which the next synthesis overwrites. A test that
  // compares before and after must copy the vectors first.
  const PadSample& sample(int pad) const { return instance->engine.pads[pad].sample; }
};

bool onGrid(float value, float steps) {
  const float scaled = value * steps;
  // The tolerance is a thousandth of a step, because a multiple of 1/48 has no exact binary form.
  // Grids of 64 and 256 steps are powers of two and can be compared exactly.
  return std::fabs(scaled - std::round(scaled)) < 1e-3f;
}

TEST_F(PadSynthesis, FrameCountsAt44100) {
  struct Case {
    std::uint32_t pad;
    std::size_t frames;
    const char* name;
  };
  // Lengths are whole frames at 44100 Hz with kit 0, whose decay of 1.00 leaves the kick at 0.72 *
  // 44100 = 31752. Another kit would change the kick and snare counts.
  const Case cases[] = {
      {0, 31752, "BD: 808 Sub Boom"},         {1, 16758, "SD: 808 Trap Snap"},
      {2, 18522, "CP: Multi-Burst Layer"},    {3, 5292, "RS: Maple Rim Click"},
      {4, 3748, "CH: Analog Metallic Hat"},   {5, 21168, "OH: Classic Shimmer Hat"},
      {6, 57329, "CR: Studio Brass Crash"},   {7, 39690, "RD: Pure Bell Ping"},
      {8, 13230, "TM: Resonant Tom Hi"},      {9, 16758, "TM: Floor Tom Low"},
      {10, 12348, "PC: 808 Cowbell"},         {11, 3528, "PC: Clave Rosewood"},
      {12, 48510, "BS: Analog 808 Slide"},    {13, 9702, "FX: Cyber Laser Zap"},
      {14, 75587, "LP: 140bpm Break A"},      {15, 75587, "LP: 140bpm Perc Loop"},
  };
  selectKit(*instance, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pad);
    const PadSample& s = sample(static_cast<int>(c.pad));
    EXPECT_EQ(s.left.size(), c.frames);
    EXPECT_EQ(s.right.size(), c.frames);
    // The pristine copies must equal the playing data right after synthesis, when no edit has been
    // made.
    EXPECT_EQ(s.pristineLeft, s.left);
    EXPECT_EQ(s.pristineRight, s.right);
    EXPECT_EQ(s.name, c.name);
    EXPECT_EQ(s.sampleRate, 44100);
    EXPECT_EQ(s.isLoop, c.pad >= 14);
  }
}

TEST_F(PadSynthesis, RatesBelow22050UseThe44100Rate) {
  struct Case {
    float hostRate;
    int sampleRate;
    std::size_t kickFrames;
  };
  // Rates from 22050 up are used as they are, so 22050 gives 0.72 * 22050 = 15876 frames. NAN
  // fails every ordered comparison and still has to end at 44100.
  const Case cases[] = {
      {0.0f, 44100, 31752},         {-48000.0f, 44100, 31752}, {16000.0f, 44100, 31752},
      {22049.0f, 44100, 31752},     {22050.0f, 22050, 15876},  {48000.0f, 48000, 34560},
      {96000.0f, 96000, 69120},     {NAN, 44100, 31752},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hostRate);
    // The rate is set before the call because each synthesis must pick up the current host rate.
    instance->engine.mix.hostRate = c.hostRate;
    synthesizePad(*instance, 0, 0);
    EXPECT_EQ(sample(0).sampleRate, c.sampleRate);
    EXPECT_EQ(sample(0).left.size(), c.kickFrames);
  }
}

TEST_F(PadSynthesis, PadsAboveFifteenChangeNothing) {
  selectKit(*instance, 3);
  std::uint32_t generations[kPadCount];
  for (int p = 0; p < kPadCount; ++p) generations[p] = instance->engine.pads[p].sampleGeneration.load();
  const std::vector<float> kick = sample(0).left;
  // Kit 0 is passed while kit 3 is selected, so a stray write to padKit would show up as 0.
  synthesizePad(*instance, 16, 0);
  // The largest unsigned value is what -1 becomes when converted, so a mistaken negative pad must
  // be turned away too.
  synthesizePad(*instance, 4294967295u, 0);
  for (int p = 0; p < kPadCount; ++p) {
    EXPECT_EQ(instance->engine.pads[p].sampleGeneration.load(), generations[p]);
    EXPECT_EQ(instance->padKit[p], 3);
  }
  EXPECT_EQ(sample(0).left, kick);
  RandomStream noise;
  EXPECT_TRUE(renderPadSound(16, 0, 44100.0f, noise).left.empty());
}

TEST_F(PadSynthesis, KitIndicesAreClamped) {
  synthesizePad(*instance, 0, -3);
  EXPECT_EQ(instance->padKit[0], 0);
  EXPECT_EQ(sample(0).name, "BD: 808 Sub Boom");
  EXPECT_EQ(sample(0).left.size(), 31752u);

  synthesizePad(*instance, 0, 500);
  EXPECT_EQ(instance->padKit[0], 319);
  EXPECT_EQ(sample(0).name, "BD: Dark 80s Syn Kick");  // row 319 is recipe 11
  // The frame count scales with the row's decay: 0.42 s times 1.22 is about 0.51 s. The cast drops
  // the fraction of a frame.
  EXPECT_EQ(sample(0).left.size(), static_cast<std::size_t>(0.42f * 1.22f * 44100.0f));
  EXPECT_EQ(instance->currentKit, 0);  // synthesizePad alone never changes the current kit

  // The index is clamped before it is stored, so currentKit can serve as a table index afterwards.
  selectKit(*instance, 500);
  EXPECT_EQ(instance->currentKit, 319);
  selectKit(*instance, -3);
  EXPECT_EQ(instance->currentKit, 0);
}

TEST_F(PadSynthesis, CrushHoldsEveryOddFrameOnA256Grid) {
  ASSERT_TRUE(kitTable[10].crush);
  selectKit(*instance, 10);
  for (int pad : {0, 1}) {
    SCOPED_TRACE(pad);
    for (const std::vector<float>* channel : {&sample(pad).left, &sample(pad).right}) {
      for (std::size_t i = 0; i < channel->size(); ++i) {
        const float value = (*channel)[i];
        // Scaling by 256 is exact in a float, so no tolerance is needed here.
        ASSERT_EQ(value * 256.0f, std::round(value * 256.0f)) << i;
        // Each even frame is held for one more: frame 7 must repeat frame 6. This halves the
        // effective sample rate.
        if (i % 2 == 1) {
          ASSERT_EQ(value, (*channel)[i - 1]) << i;
        }
      }
    }
  }
}

TEST_F(PadSynthesis, RecipeNineQuantisesKickTo64AndSnareTo48Steps) {
  ASSERT_EQ(kitTable[9].recipe, 9);
  // Without this check the crush grid of 256 steps could hide which quantiser shaped the sound.
  ASSERT_FALSE(kitTable[9].crush);
  selectKit(*instance, 9);
  for (float value : sample(0).left) ASSERT_EQ(value * 64.0f, std::round(value * 64.0f));
  for (float value : sample(1).left) ASSERT_TRUE(onGrid(value, 48.0f)) << value;
  for (float value : sample(1).right) ASSERT_TRUE(onGrid(value, 48.0f)) << value;

  // A plain kit is on neither grid.
  selectKit(*instance, 0);
  // Counts frames off the 256 grid, which contains the 64 grid. Of 31752 frames some land within
  // the tolerance by chance, so the limit leaves room for about 1700 of them.
  int offGrid = 0;
  for (float value : sample(0).left) offGrid += onGrid(value, 256.0f) ? 0 : 1;
  EXPECT_GT(offGrid, 30000);
}

TEST(PadSynthesisSettings, DecayScalesLengthAndEnvelopesAboveItsFloors) {
  const StudioKit& steel = kitTable[27];  // the shortest decay in the table
  ASSERT_EQ(steel.decay, 0.70f);
  ASSERT_EQ(steel.recipe, 8);
  const KickSettings kick = kickSettings(steel, 44100.0f);
  // Factors stand in the order used for the comparison with each settings function. Float products
  // round at every step, and the cast could turn a last-bit difference into a whole frame.
  EXPECT_EQ(kick.frames, static_cast<std::uint32_t>(0.28f * 0.70f * 44100.0f));
  EXPECT_EQ(kick.amplitudeRate, 9.5f / 0.70f);
  EXPECT_EQ(kick.startHz, 1.16f * 245.0f);
  EXPECT_EQ(kick.endHz, 1.16f * 58.0f);
  EXPECT_EQ(kick.clickFrames, 220u);
  const SnareSettings snare = snareSettings(steel, 44100.0f);
  EXPECT_EQ(snare.frames, static_cast<std::uint32_t>(0.24f * 44100.0f * 0.70f));
  EXPECT_EQ(snare.noiseDivisor, 0.70f);
  EXPECT_EQ(snare.clickFrames, 176u);
}

TEST(PadSynthesisSettings, ShortDecayIsClampedInTheEnvelopesButNotInTheLength) {
  // The kick's envelope floor is 0.55 and the snare's is 0.6, so a decay of 0.55 already separates
  // the two. Zero gives no frames at all, yet the rate stays at 9.5 / 0.55, about 17.3, and never
  // divides by zero.
  for (float decay : {0.55f, 0.5f, 0.0f}) {
    SCOPED_TRACE(decay);
    // The row is copied so that decay alone changes; recipe, pitch and drive stay those of kit 27.
    // No row of the table goes below 0.70, so the floors need a made-up kit.
    StudioKit brief = kitTable[27];
    brief.decay = decay;
    const KickSettings kick = kickSettings(brief, 44100.0f);
    EXPECT_EQ(kick.frames, static_cast<std::uint32_t>(0.28f * decay * 44100.0f));
    EXPECT_EQ(kick.amplitudeRate, 9.5f / 0.55f);
    const SnareSettings snare = snareSettings(brief, 44100.0f);
    EXPECT_EQ(snare.frames, static_cast<std::uint32_t>(0.24f * 44100.0f * decay));
    EXPECT_EQ(snare.noiseDivisor, 0.6f);
  }
  const StudioKit& trunk = kitTable[15];  // decay 1.28: used as it is
  EXPECT_EQ(kickSettings(trunk, 44100.0f).amplitudeRate, 4.0f / 1.28f);
  EXPECT_EQ(snareSettings(trunk, 44100.0f).noiseDivisor, 1.28f);
}

TEST(PadSynthesisSettings, CrushComesFromTheRowOrRecipeTen) {
  EXPECT_FALSE(kickSettings(kitTable[0], 44100.0f).crush);
  EXPECT_TRUE(kickSettings(kitTable[53], 44100.0f).crush);  // recipe 9 with the row flag
  // With the row's flag cleared, recipe 10 is the sole remaining cause of crush, for the kick and
  // the snare alike.
  StudioKit unflagged = kitTable[10];
  unflagged.crush = false;
  EXPECT_TRUE(kickSettings(unflagged, 44100.0f).crush);
  EXPECT_TRUE(snareSettings(unflagged, 44100.0f).crush);
  EXPECT_TRUE(snareSettings(kitTable[11], 44100.0f).gated);
  EXPECT_FALSE(snareSettings(kitTable[0], 44100.0f).gated);
}

TEST_F(PadSynthesis, FirstFramesCarryOneOscillatorIncrement) {
  selectKit(*instance, 0);
  // The phase advances before the sine is taken, so frame 0 holds sin(2 * pi * hz / 44100), not 0.
  // For the kick's 190 Hz that is about 0.027, then driven by 1.6 and clipped.
  const auto sineOf = [](double hz) { return static_cast<float>(std::sin(kTwoPi * hz / 44100.0)); };
  // The kick's click is silent on frame 0 (env4 and sin(0) are both 0).
  EXPECT_EQ(sample(0).left[0], softClip(1.6f * sineOf(190.0)));
  EXPECT_EQ(sample(8).left[0], sineOf(250.0));
  EXPECT_EQ(sample(11).left[0], sineOf(2400.0));
  EXPECT_EQ(sample(13).left[0], sineOf(3270.0));
  EXPECT_EQ(sample(10).left[0], softClip(1.5f));  // both squares high
  selectKit(*instance, 3);                         // drive 2.4
  // The cowbell's level before clipping follows the kit's drive relative to 1.6: 1.5 * 2.4 / 1.6 =
  // 2.25.
  EXPECT_EQ(sample(10).left[0], softClip(1.5f * (2.4f / 1.6f)));
}

// A project reopened in the same host session must sound as it did: a kit's noise never depends
// on what was drawn before, on this thread or any other.
TEST_F(PadSynthesis, EverySelectionOfAKitGivesTheSamePads) {
  selectKit(*instance, 0);
  std::vector<std::vector<float>> first;
  for (int pad = 0; pad < kPadCount; ++pad) first.push_back(sample(pad).left);
  // Another whole kit and then a lone pad disturb any generator shared between renders. The repeat
  // runs on a new thread to expose state kept per thread, and join makes its writes visible to the
  // comparison.
  selectKit(*instance, 131);
  synthesizePad(*instance, 6, 7);
  std::thread([&] { selectKit(*instance, 0); }).join();
  for (int pad = 0; pad < kPadCount; ++pad) EXPECT_EQ(sample(pad).left, first[static_cast<std::size_t>(pad)]) << pad;
  // The kick rendered alone matches the one from a full selection because no pad draws before it.
  synthesizePad(*instance, 0, 0);
  EXPECT_EQ(sample(0).left, first[0]) << "the kick starts its kit's stream";
}

// A pad can be made ahead of the pads before it in its kit's stream: the stream jumps to where a
// number of draws leaves it, and every pad draws exactly what padNoiseDraws says, at every rate.
TEST(PadNoise, EachPadDrawsWhatItsCountSays) {
  RandomStream stepped;
  // Must stay sorted, as the last entry bounds the loop. 65535 and 65536 lie on both sides of a
  // power of two, where a jump built from doublings changes shape.
  const std::uint64_t jumps[] = {0, 1, 2, 3, 7, 1000, 65535, 65536, 100003};
  for (std::uint64_t draws = 0; draws <= jumps[std::size(jumps) - 1]; ++draws) {
    if (std::find(std::begin(jumps), std::end(jumps), draws) != std::end(jumps)) {
      // Compared before the step, so a jump of 0 must give the start state and a jump of n the
      // state after n draws.
      EXPECT_EQ(randomStreamAfter(draws).state, stepped.state) << draws;
    }
    nextRandom(stepped);
  }
  // Starting away from the stream's beginning shows that a pad's count does not depend on where
  // its noise starts.
  constexpr std::uint64_t kBefore = 12345;
  // Both functions receive the raw rate, so they must treat 16000, which lies below the accepted
  // minimum, in the same way.
  for (const float rate : {44100.0f, 48000.0f, 96000.0f, 16000.0f}) {
    for (std::uint32_t pad = 0; pad < kKitPadCount; ++pad) {
      // The kick's and snare's lengths and clicks follow the kit: all of them at 44.1 kHz.
      std::vector<int> kits = {0, 9, 10, 72, 131, 319};
      if (pad < 2 && rate == 44100.0f)
        for (int kit = 0; kit < static_cast<int>(kKitCount); ++kit) kits.push_back(kit);
      for (const int kit : kits) {
        RandomStream noise = randomStreamAfter(kBefore);
        renderPadSound(pad, kit, rate, noise);
        // The end state reveals how many draws the renderer made without counting them inside it.
        // One draw too many or too few would shift the noise of the pads that follow.
        ASSERT_EQ(noise.state, randomStreamAfter(kBefore + padNoiseDraws(pad, kit, rate)).state)
            << "pad " << pad << ", kit " << kit << ", rate " << rate;
      }
    }
  }
  // A pad without a sound draws nothing, in step with the empty result renderPadSound gives for
  // it.
  EXPECT_EQ(padNoiseDraws(16, 0, 44100.0f), 0u);
}

TEST_F(PadSynthesis, NoiseDiffersBetweenChannelsAndAlongTheSound) {
  selectKit(*instance, 0);
  const PadSample& crash = sample(6);
  std::size_t equal = 0;
  for (std::size_t i = 0; i < crash.left.size(); ++i) equal += crash.left[i] == crash.right[i] ? 1 : 0;
  // Chance matches are tolerated up to one percent, or 573 of the crash's 57329 frames.
  EXPECT_LT(equal, crash.left.size() / 100) << "each channel draws its own noise";
}

TEST_F(PadSynthesis, MonoPadsRepeatLeftAndStereoPadsDiffer) {
  selectKit(*instance, 0);
  for (int pad = 0; pad < kPadCount; ++pad) {
    SCOPED_TRACE(pad);
    // The snare, the clap, both hats and the crash have separate channels; for the others the
    // right side must repeat the left exactly.
    const bool stereo = pad == 1 || pad == 2 || pad == 4 || pad == 5 || pad == 6;
    if (stereo) {
      EXPECT_NE(sample(pad).left, sample(pad).right);
    } else {
      EXPECT_EQ(sample(pad).left, sample(pad).right);
    }
  }
}

TEST_F(PadSynthesis, EveryKitSoundsFiniteAndAudible) {
  // The choice covers plain, quantised, crushed and gated kits, the shortest decay, and the last
  // row.
  for (int kit : {0, 3, 9, 10, 11, 27, 53, 131, 319}) {
    selectKit(*instance, kit);
    for (int pad = 0; pad < kPadCount; ++pad) {
      SCOPED_TRACE(testing::Message() << "kit " << kit << " pad " << pad);
      float peak = 0.0f;
      for (const std::vector<float>* channel : {&sample(pad).left, &sample(pad).right}) {
        for (float value : *channel) {
          ASSERT_TRUE(std::isfinite(value));
          peak = std::max(peak, std::fabs(value));
        }
      }
      // The lower limit catches a silent pad. The upper one exceeds full scale because softClip
      // itself passes 1 for inputs beyond 3.
      EXPECT_GT(peak, 0.1f);
      EXPECT_LT(peak, 1.7f);  // the snare's click is added after its clip
    }
  }
}

TEST_F(PadSynthesis, LoopsAreCutIntoSixteenSlices) {
  selectKit(*instance, 0);
  for (int pad : {14, 15}) {
    const PadSample& loop = sample(pad);
    ASSERT_EQ(loop.sliceCount, 16);
    for (int k = 0; k < 15; ++k) {
      // Slices are 75587 / 16 = 4724 whole frames long and each ends where the next begins. The
      // last one takes the remainder and runs 4727 frames, so the loop is covered without a gap.
      EXPECT_EQ(loop.slices[k].start, 4724u * static_cast<std::uint32_t>(k));
      EXPECT_EQ(loop.slices[k].end, 4724u * static_cast<std::uint32_t>(k + 1));
    }
    EXPECT_EQ(loop.slices[15].start, 70860u);
    EXPECT_EQ(loop.slices[15].end, 75587u);
  }
  for (int pad = 0; pad < 14; ++pad) EXPECT_EQ(sample(pad).sliceCount, 0);
}

TEST_F(PadSynthesis, CommitResetsTheVoiceAndKeepsRoutingMuteAndSolo) {
  // Every field gets a value unlike its reset value, since a field that a commit failed to touch
  // would otherwise pass unnoticed. A new channel field needs a line here and one in the checks
  // below.
  for (int pad = 0; pad < kPadCount; ++pad) {
    PadChannel& channel = instance->engine.pads[pad];
    channel.volume = 0.3f;
    channel.pan = 0.5f;
    channel.pitch = 5;
    channel.fine = 10.0f;
    channel.gate = 2.0f;
    channel.chokeGroup = 7;
    channel.filterMode = 2;
    channel.cutoff = 500.0f;
    channel.resonance = 0.5f;
    channel.attack = 0.2f;
    channel.decay = 2.0f;
    channel.sustain = 0.8f;
    channel.release = 1.0f;
    channel.bus = 3;
    channel.duck = 0.25f;
    channel.mute = true;
    channel.solo = true;
    channel.playing.store(true);
    channel.pendingTrigger.store(true);
    channel.sample.sourcePath = "old.wav";
    channel.browseFolder = "drums";
    channel.sample.editCount = 5;
    channel.sample.sliceCount = 3;
    channel.sample.isSectioned = true;
    channel.sample.sectionStart = 12.0f;
    channel.sample.fileDuration = 60.0f;
  }
  selectKit(*instance, 42);
  EXPECT_EQ(instance->currentKit, 42);
  for (int pad = 0; pad < kPadCount; ++pad) {
    SCOPED_TRACE(pad);
    const PadChannel& channel = instance->engine.pads[pad];
    EXPECT_EQ(instance->padKit[pad], 42);
    EXPECT_EQ(channel.volume, 0.9f);
    EXPECT_EQ(channel.pan, 0.0f);
    EXPECT_FALSE(channel.playing.load());
    EXPECT_FALSE(channel.pendingTrigger.load());
    EXPECT_EQ(channel.pitch, 0);
    EXPECT_EQ(channel.fine, 0.0f);
    EXPECT_EQ(channel.gate, 0.5f);
    // The two hats share choke group 1 and every other pad has none, whatever was set before.
    EXPECT_EQ(channel.chokeGroup, pad == 4 || pad == 5 ? 1 : 0);
    EXPECT_EQ(channel.filterMode, 0);
    EXPECT_EQ(channel.cutoff, 20000.0f);
    EXPECT_EQ(channel.resonance, 0.0f);
    EXPECT_EQ(channel.attack, 0.001f);
    EXPECT_FLOAT_EQ(channel.decay, 0.4f);  // as its Dec parameter gives it
    EXPECT_EQ(channel.sustain, 0.0f);
    EXPECT_EQ(channel.release, 0.05f);
    // Bus, duck, mute and solo belong to the user's mix rather than to the sound, so a kit change
    // leaves them alone.
    EXPECT_EQ(channel.bus, 3);
    EXPECT_EQ(channel.duck, 0.25f);
    EXPECT_TRUE(channel.mute);
    EXPECT_TRUE(channel.solo);
    EXPECT_TRUE(channel.sample.sourcePath.empty());
    EXPECT_TRUE(channel.browseFolder.empty());
    EXPECT_EQ(channel.sample.editCount, 0);
    // The old count of 3 must vanish everywhere: loops are sliced anew into 16 and the other pads
    // go back to none.
    EXPECT_EQ(channel.sample.sliceCount, pad >= 14 ? 16 : 0);
    EXPECT_FALSE(channel.sample.isSectioned);
    EXPECT_EQ(channel.sample.sectionStart, 0.0f);
    EXPECT_FALSE(channel.editing.load());
  }
}

TEST_F(PadSynthesis, EachCommitAdvancesTheGenerationTwice) {
  const std::uint32_t before = instance->engine.pads[7].sampleGeneration.load();
  synthesizePad(*instance, 7, 0);
  // One commit adds two, so the counter keeps its parity from commit to commit. selectKit commits
  // this pad once more, which makes four.
  EXPECT_EQ(instance->engine.pads[7].sampleGeneration.load(), before + 2);
  selectKit(*instance, 1);
  EXPECT_EQ(instance->engine.pads[7].sampleGeneration.load(), before + 4);
}

TEST_F(PadSynthesis, KickAndSnareFollowTheKitWhileOtherPadsDoNot) {
  selectKit(*instance, 0);
  // Copies, because the next selection replaces the pad's own vectors.
  const std::vector<float> kit0Rim = sample(3).left;
  const std::vector<float> kit0Kick = sample(0).left;
  selectKit(*instance, 12);  // same recipe as kit 0, other pitch and decay
  // The rim stands for the pads that ignore the kit. The cowbell is not among them, since its
  // level follows the drive.
  EXPECT_EQ(sample(3).left, kit0Rim);
  EXPECT_EQ(sample(0).name, "BD: 808 Sub Boom");
  // Kit 12 has a decay of 1.18, so the kick grows from 31752 to about 37467 frames while its
  // recipe keeps the same name.
  EXPECT_EQ(sample(0).left.size(), static_cast<std::size_t>(0.72f * 1.18f * 44100.0f));
  EXPECT_NE(sample(0).left[1000], kit0Kick[1000]);
}

}  // namespace
