/*
 * Chops one pad's sound into slices across all the pads and checks the sounds, channel settings,
 * parameters and first bar that result. chopToPads changes all of these together and undoChop has
 * to put them back together, so the undo test takes its copies before chopping. A chop that is
 * refused must leave both the pads and the undo untouched.
 */
#include "host/pad_chop.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/pad_install.h"
#include "instance_fixture.h"
#include "wave_fixtures.h"

namespace {

class PadChop : public InstanceFixture {
 protected:
  PadChannel& pad(int index) { return instance->engine.pads[index]; }
  Bar& bar(int lane) { return instance->engine.patterns[instance->engine.sequencer.currentPattern].lanes[lane].bars[0]; }
  float parameter(int kind, int index) { return instance->params[padParameterIndex(kind, index)]; }
};

TEST_F(PadChop, TheKitLoopBecomesSixteenPercussivePads) {
  const std::vector<float> loop = pad(14).sample.left;
  // 75587 / 16 is 4724 whole frames with 3 left over. Pads 0 to 14 get 4724 each and pad 15 takes
  // the rest, 4727.
  ASSERT_EQ(loop.size(), 75587u);
  ASSERT_TRUE(chopToPads(*instance, 14));
  const PadSample& first = pad(0).sample;
  ASSERT_EQ(first.left.size(), 4724u);
  EXPECT_EQ(first.name, "01_LP: 140bpm");
  EXPECT_EQ(first.left[0], 0.0f);
  // The fade-in gain is frame / 88, so frame 44 plays at half level. The fade-out mirrors it,
  // counted back from the last frame, 4723.
  EXPECT_EQ(first.left[44], loop[44] * (44.0f / 88.0f));
  EXPECT_EQ(first.left[88], loop[88]);  // past the 88-frame fade
  EXPECT_EQ(first.left[4723 - 44], loop[4723 - 44] * (44.0f / 88.0f));
  EXPECT_EQ(pad(15).sample.left.size(), 75587u - 15u * 4724u);
  for (int index = 0; index < kPadCount; ++index) {
    SCOPED_TRACE(index);
    const PadChannel& channel = pad(index);
    EXPECT_FLOAT_EQ(channel.volume, 0.92f);
    EXPECT_EQ(channel.pan.load(), 0.0f);
    EXPECT_EQ(channel.pitch.load(), 0);
    EXPECT_EQ(channel.fine.load(), 0.0f);
    EXPECT_FLOAT_EQ(channel.attack, 0.001f);
    EXPECT_FLOAT_EQ(channel.decay, 0.65f);
    EXPECT_EQ(channel.sustain.load(), 1.0f);
    EXPECT_FLOAT_EQ(channel.release, 0.018f);
    // The gate lasts as long as the slice: 4724 / 44100 is about 0.107 seconds.
    EXPECT_FLOAT_EQ(channel.gate, static_cast<float>(channel.sample.left.size()) / 44100.0f);
    EXPECT_EQ(channel.chokeGroup.load(), 1);
    EXPECT_EQ(channel.filterMode.load(), 3);
    EXPECT_FLOAT_EQ(channel.cutoff, 20000.0f);
    // The parameters say the same: applied again, they change nothing.
    const float gate = channel.gate, decay = channel.decay;
    for (int kind = 0; kind < kPadParameterKinds; ++kind)
      applyParameter(*instance, padParameterIndex(kind, index), parameter(kind, index), false);
    // Compared exactly, so the stored parameter must convert back to the very same value; a gate
    // set past the parameter's precision would shift here.
    EXPECT_EQ(channel.gate.load(), gate);
    EXPECT_EQ(channel.decay.load(), decay);
  }
}

TEST_F(PadChop, TheFirstBarPlaysTheSlicesInOrder) {
  // Values placed before the chop: step 7 of lane 3 ends up off and must keep its pitch, while
  // step 3 becomes the lane's hit and must have its pan reset.
  bar(3).steps[7].pitch = 5.0f;
  bar(3).steps[3].pan = 0.4f;
  ASSERT_TRUE(chopToPads(*instance, 14));
  for (int lane = 0; lane < kLaneCount; ++lane)
    for (int step = 0; step < kStepCount; ++step) {
      const StepCell& cell = bar(lane).steps[step];
      EXPECT_EQ(cell.velocity.load(), lane == step ? 0.92f : 0.0f) << lane << " " << step;
    }
  const StepCell& hit = bar(3).steps[3];
  EXPECT_EQ(hit.gate.load(), 1.0f);
  EXPECT_EQ(hit.ratchet.load(), 1);
  EXPECT_EQ(hit.pan.load(), 0.0f);
  EXPECT_EQ(bar(3).steps[7].pitch.load(), 5.0f);  // a step switched off keeps its values
}

TEST_F(PadChop, OneUndoPutsEverythingBack) {
  std::vector<std::string> names;
  std::vector<std::vector<float>> sounds;
  for (int index = 0; index < kPadCount; ++index) {
    names.push_back(pad(index).sample.name);
    sounds.push_back(pad(index).sample.left);
  }
  // Moves one decay before the copies are taken, so the undo has to restore this setting and not
  // just the kit's own.
  applyParameter(*instance, padParameterIndex(kPadDec, 2), 0.7f, false);
  std::vector<float> before(instance->params, instance->params + kParameterCount);
  std::vector<float> velocities;
  for (int lane = 0; lane < kLaneCount; ++lane)
    for (int step = 0; step < kStepCount; ++step) velocities.push_back(bar(lane).steps[step].velocity);

  // Pad 15 is both the source and one of the pads overwritten, so its full sound has to come back
  // too.
  ASSERT_TRUE(chopToPads(*instance, 15));
  ASSERT_TRUE(undoChop(*instance));
  for (int index = 0; index < kPadCount; ++index) {
    EXPECT_EQ(pad(index).sample.name, names[static_cast<std::size_t>(index)]);
    EXPECT_EQ(pad(index).sample.left, sounds[static_cast<std::size_t>(index)]);
  }
  EXPECT_EQ(std::vector<float>(instance->params, instance->params + kParameterCount), before);
  // 3 * 0.49 + 0.005 = 1.475 seconds: the channel itself must be back, not only the parameter
  // array.
  EXPECT_FLOAT_EQ(pad(2).decay, 3.0f * 0.7f * 0.7f + 0.005f);
  std::size_t at = 0;
  for (int lane = 0; lane < kLaneCount; ++lane)
    for (int step = 0; step < kStepCount; ++step) EXPECT_EQ(bar(lane).steps[step].velocity.load(), velocities[at++]);
  // There is one level of undo, and the first call used it up.
  EXPECT_FALSE(undoChop(*instance));
}

TEST_F(PadChop, ALongSlicesGateStaysWithinTheGateParameter) {
  PadSample whole;
  WaveSection unlimited;
  unlimited.maxSeconds = 0.0f;
  ASSERT_EQ(loadWaveFile(whole, waveFixture("pcm16_60s_markers.wav"), unlimited), WaveStatus::loaded);
  ASSERT_TRUE(installLoadedSample(instance->engine, 0, whole));
  ASSERT_TRUE(chopToPads(*instance, 0));
  // Each slice lasts over 3 seconds, but the gate stops at 2.01, where its parameter reads 1.0.
  EXPECT_GT(pad(0).sample.left.size(), 3u * 44100u);
  EXPECT_EQ(parameter(kPadGate, 0), 1.0f);
  EXPECT_FLOAT_EQ(pad(0).gate, 2.01f);
}

TEST_F(PadChop, APadWithTooLittleAudioIsNotChopped) {
  PadSample tiny;
  // Ten frames over 16 pads come to less than one frame a slice.
  tiny.left.assign(10, 0.5f);
  tiny.right = tiny.left;
  ASSERT_TRUE(installLoadedSample(instance->engine, 3, tiny));
  const std::string kept = pad(0).sample.name;
  EXPECT_FALSE(chopToPads(*instance, 3));
  EXPECT_EQ(pad(0).sample.name, kept);
  // The refused chop must not leave anything to undo.
  EXPECT_FALSE(undoChop(*instance));
}

}  // namespace
