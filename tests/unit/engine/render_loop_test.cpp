/*
 * Renders whole blocks through a plugin instance and judges the engine by its output buffers. A
 * test installs a steady sample on a pad, strikes it, calls render() and reads the peaks, where
 * channels 2n and 2n + 1 form output pair n. Besides the routing of the output modes, the tests
 * cover sleeping when idle, a missing channel pointer and solo. The last two compare one long
 * block with the same stretch rendered sample by sample, and count allocations during rendering.
 */
#include <algorithm>

#include "allocation_hooks.h"
#include "engine/delay/delay.h"
#include "engine/voice/voice.h"
#include "instance_fixture.h"

namespace {

class RenderLoopTest : public InstanceFixture {
 protected:
  void strike(int pad) {
    triggerPad(instance->engine, pad, VoiceStart{1.0f, 44100.0f, 0, false, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f}, 0.0f, 0.0);
  }
  bool pairSilent(int pair) const { return peak(2 * pair) == 0.0f && peak(2 * pair + 1) == 0.0f; }
  // Not the opposite of pairSilent(): a pair with a peak between 0 and 0.01 is neither heard nor
  // silent.
  bool pairHeard(int pair) const { return peak(2 * pair) > 0.01f && peak(2 * pair + 1) > 0.01f; }
};

TEST_F(RenderLoopTest, AuxModeSendsEachPadToTheMasterAndTheNextPair) {
  struct Case {
    int pad;
    int pair;
  };
  // Pad p plays on pair p + 1. Pair 15 is the last, so pads 14 and 15 share it.
  for (Case c : {Case{0, 1}, Case{5, 6}, Case{13, 14}, Case{14, 15}, Case{15, 15}}) {
    // A fresh instance for each case, so that the pad struck before no longer sounds.
    SetUp();
    installSteadyPad(c.pad, 0.5f);
    strike(c.pad);
    render();
    EXPECT_TRUE(pairHeard(0)) << "pad " << c.pad;
    for (int pair = 1; pair < 16; ++pair)
      EXPECT_EQ(pair == c.pair, pairHeard(pair)) << "pad " << c.pad << " pair " << pair;
  }
}

TEST_F(RenderLoopTest, AllMasterModeRoutesABusPadAroundTheMasterUnscaled) {
  instance->engine.mix.outputMode = 0;
  // Target and current value are set together so that no ramp is under way. A pad scaled by the
  // master would come out at 0.5 * 0.3 = 0.15.
  instance->engine.mix.masterVolTarget = instance->engine.mix.masterVolCurrent = 0.3f;
  installSteadyPad(3, 0.5f);
  instance->engine.pads[3].bus = 4;
  strike(3);
  render();
  EXPECT_TRUE(pairSilent(0));
  for (int pair = 1; pair < 16; ++pair) EXPECT_EQ(pair == 4, pairHeard(pair)) << pair;
  EXPECT_NEAR(buffers[8][kBlock - 1], 0.5f, 1e-4f);
}

TEST_F(RenderLoopTest, PadVolumeIsAppliedTwice) {
  instance->engine.mix.outputMode = 0;
  installSteadyPad(3, 0.5f);
  instance->engine.pads[3].bus = 4;
  instance->engine.pads[3].volume = 0.5f;
  strike(3);
  render();
  // 0.5 * 0.5 * 0.5 = 0.125; with the volume applied once it would be 0.25.
  EXPECT_NEAR(buffers[8][kBlock - 1], 0.5f * 0.25f, 1e-4f);
}

TEST_F(RenderLoopTest, SplitModeOnTwoOutputsPlaysOnlyTheFirstPad) {
  instance->engine.mix.outputMode = 1;
  installSteadyPad(0, 0.5f);
  installSteadyPad(1, 0.5f);
  // Pad 1 has a pair of its own in this mode, which two outputs do not include, so nothing may be
  // heard.
  strike(1);
  render(2);
  EXPECT_EQ(peak(0), 0.0f);
  EXPECT_EQ(peak(1), 0.0f);
  strike(0);
  render(2);
  EXPECT_GT(peak(0), 0.3f);
  EXPECT_GT(peak(1), 0.3f);
  for (int channel = 2; channel < kMaxOutputs; ++channel) EXPECT_EQ(peak(channel), 0.0f);
}

TEST_F(RenderLoopTest, SleepsAfterFiftyIdleBlocksAndWakesInTheSameBlock) {
  constexpr int kFrames = 100;
  installSteadyPad(0, 0.5f, 2000);
  // No DC, so the master's DC blockers leave no slow tail behind the hit.
  for (std::size_t i = 1; i < 2000; i += 2) instance->engine.pads[0].sample.left[i] = instance->engine.pads[0].sample.right[i] = -0.5f;
  instance->engine.pads[0].release = 0.001f;
  strike(0);
  // Quiet blocks rendered in full since the last sound; the tail of the master chain counts as sound.
  int quietRendered = 0;
  for (int block = 0; block < 1000; ++block) {
    // The scope index serves as the witness: it moves in a block that is rendered in full and
    // stands still in one that is slept through.
    int before = instance->engine.mix.scopeIndex;
    // Read before rendering, so that the block in which the voice ends still counts as sounding.
    bool wasActive = instance->engine.pads[0].playing;
    render(kMaxOutputs, kFrames);
    if (instance->engine.mix.scopeIndex == before) break;
    bool quiet = !wasActive && peak(0, kFrames) < 0.000001f && peak(1, kFrames) < 0.000001f;
    // Any sound starts the count again, so at the break it holds the unbroken run of quiet blocks
    // just before the sleep.
    quietRendered = quiet ? quietRendered + 1 : 0;
  }
  EXPECT_EQ(quietRendered, kIdleBlocksBeforeSleep);
  int before = instance->engine.mix.scopeIndex;
  render(kMaxOutputs, kFrames);
  EXPECT_EQ(instance->engine.mix.scopeIndex, before);
  strike(0);
  render(kMaxOutputs, kFrames);
  EXPECT_NE(instance->engine.mix.scopeIndex, before);
  EXPECT_GT(peak(0, kFrames), 0.01f);
}

TEST_F(RenderLoopTest, NullSecondChannelLeavesEveryBufferUntouched) {
  installSteadyPad(0, 0.5f);
  strike(0);
  // 7 is a marker: clearing a buffer would bring its peak down to 0.
  for (auto& buffer : buffers) buffer.assign(kBlock, 7.0f);
  pointers[1] = nullptr;
  render();
  for (int channel = 0; channel < kMaxOutputs; ++channel) EXPECT_EQ(peak(channel), 7.0f) << channel;
}

TEST_F(RenderLoopTest, SoloFreezesOtherPadsWhereTheyStand) {
  installSteadyPad(2, 0.5f);
  installSteadyPad(5, 0.5f);
  strike(5);
  render();
  double position = instance->engine.pads[5].playPos;
  instance->engine.pads[2].solo = true;
  render();
  EXPECT_EQ(instance->engine.pads[5].playPos, position);
  EXPECT_TRUE(pairSilent(6));
  instance->engine.pads[2].solo = false;
  render();
  // Exactly one block further than before the solo: the voice goes on from where it was frozen,
  // neither restarted nor moved ahead by the time it missed.
  EXPECT_NEAR(instance->engine.pads[5].playPos, position + kBlock, 1e-6);
  EXPECT_TRUE(pairHeard(6));
}

// Every lane on every step with eight ratchets at the fastest tempo: far more strikes in a long
// block than the control path may run ahead with, so it stops and resumes inside the block.
TEST_F(RenderLoopTest, ALongBlockSoundsAsTheSameBlockSampleBySample) {
  // With sixteenth steps at 44100 Hz, 998 BPM makes a step about 663 samples and a ratchet about
  // 83, so one long block holds some 49 moments at which every lane strikes.
  constexpr int kLongBlock = 4096;
  // blockFrames has to divide kLongBlock, or the last call would write past the end of the
  // buffers. Each session begins with SetUp(), so both start from the same state.
  auto renderSession = [this](int blockFrames) {
    SetUp();
    allocateBuffers(kLongBlock);
    Pattern& pattern = instance->engine.patterns[instance->engine.sequencer.currentPattern];
    for (Lane& lane : pattern.lanes)
      for (StepCell& step : lane.bars[0].steps) {
        step.velocity = 0.9f;
        step.ratchet = 8;
        step.delaySend = 0.3f;
      }
    instance->engine.sidechain.scSource = 4;
    instance->engine.pads[6].duck = 1.0f;
    std::vector<float> master;
    for (int block = 0; block < 3; ++block) {
      for (int at = 0; at < kLongBlock; at += blockFrames) {
        float* offset[kMaxOutputs];
        // Moves the output on by the samples already rendered, so that short blocks lie end to end
        // as in one long block.
        for (int c = 0; c < kMaxOutputs; ++c) offset[c] = pointers[c] + at;
        renderBlock(instance->engine, offset, kMaxOutputs, blockFrames, BlockTransport{true, 998.0});
      }
      master.insert(master.end(), buffers[0].begin(), buffers[0].end());
      master.insert(master.end(), buffers[7].begin(), buffers[7].end());
    }
    return master;
  };
  const std::vector<float> whole = renderSession(kLongBlock);
  const std::vector<float> bySample = renderSession(1);
  ASSERT_EQ(whole.size(), bySample.size());
  int differing = 0;
  for (std::size_t i = 0; i < whole.size(); ++i) differing += whole[i] != bySample[i];
  EXPECT_EQ(differing, 0);
  // Two silent sessions would also agree, so the sound itself is checked.
  EXPECT_GT(*std::max_element(whole.begin(), whole.end()), 0.1f);
}

TEST_F(RenderLoopTest, RenderingAllocatesNothing) {
  instance->engine.mix.magicAmount = 1.0f;  // the drive's passes and their scratch space too
  instance->engine.delay.delayType = kDelayShimmer;
  instance->engine.pads[2].duck = 1.0f;  // the detector's gains
  for (int band = 0; band < 6; ++band)  // more bands than a voice keeps in registers
    addEqBand(instance->engine.pads[3].eq, 300.0f * static_cast<float>(band + 1), 4.0f, 2.0f);
  // The same as in strike() except for the last value, 0.5 instead of 0.
  const VoiceStart sending{1.0f, 44100.0f, 0, false, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.5f};
  auto strikeAll = [&] {
    for (int pad = 0; pad < kPadCount; ++pad) triggerPad(instance->engine, pad, sending, 0.0f, 0.0);
  };
  // One strike and one render go ahead uncounted, so that only the steady state is measured.
  strikeAll();
  render(kMaxOutputs, kBlock, true);
  allocation_hooks::count = 0;
  allocation_hooks::counting = true;
  for (int block = 0; block < 200; ++block) {
    if (block % 20 == 0) strikeAll();  // each strike sends to the delay
    render(kMaxOutputs, kBlock, true);
  }
  // Switched off before the check, whose own allocations could otherwise be counted.
  allocation_hooks::counting = false;
  EXPECT_EQ(allocation_hooks::count.load(), 0);
}

}  // namespace
