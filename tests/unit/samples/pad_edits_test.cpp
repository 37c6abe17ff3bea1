// The edit chain of a pad in a whole instance: records, undo by replay, the limit of 32, the
// guard every change goes through, and the chains a saved state brings back.
#include "samples/pad_edits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "instance_fixture.h"
#include "samples/edit_restore.h"
#include "samples/sample_edits.h"

namespace {

constexpr int kPad = 1;  // the snare: a stereo sound
constexpr SampleEdit kReverse{kEditReverse, 0, 0.0f, 0.0f};
constexpr SampleEdit kFold{kEditFold, 0, 0.5f, 0.0f};
constexpr SampleEdit kCrush{kEditCrush, 8, 2.0f, 0.0f};

class PadEdits : public InstanceFixture {
 protected:
  PadSample& sample() { return instance->engine.pads[kPad].sample; }
  Engine& engine() { return instance->engine; }

  // A restore that lists `edits` for the pad alone; true when it changed the pad.
  bool restore(const std::vector<SampleEdit>& edits) {
    PadEditRecords pads[kPadCount];
    pads[kPad].present = true;
    pads[kPad].count = std::min(static_cast<int>(edits.size()), kMaxSampleEdits);
    std::copy_n(edits.begin(), pads[kPad].count, pads[kPad].edits);
    return restorePadEdits(engine(), pads) == 1;
  }

  // The working buffers the records would give from the pristine ones.
  std::vector<float> replayedLeft(std::initializer_list<SampleEdit> edits) {
    std::vector<float> left = sample().pristineLeft, right = sample().pristineRight;
    for (const SampleEdit& edit : edits) applySampleEdit(left, right, sample().sampleRate, edit);
    return left;
  }
};

}  // namespace

TEST_F(PadEdits, PushAppliesAndRecordsInOrder) {
  ASSERT_TRUE(pushPadEdit(engine(), kPad, kFold));
  ASSERT_TRUE(pushPadEdit(engine(), kPad, kReverse));
  EXPECT_EQ(sample().editCount, 2);
  EXPECT_EQ(sample().editList[0].type, kEditFold);
  EXPECT_EQ(sample().editList[1].type, kEditReverse);
  EXPECT_EQ(sample().left, replayedLeft({kFold, kReverse}));
  EXPECT_NE(sample().left, sample().pristineLeft);
}

TEST_F(PadEdits, UndoRebuildsWithoutTheLastRecordAndResetRestoresTheOriginal) {
  const std::vector<float> original = sample().left;
  EXPECT_FALSE(undoPadEdit(engine(), kPad)) << "nothing to undo";
  EXPECT_EQ(sample().left, original);
  pushPadEdit(engine(), kPad, kReverse);
  ASSERT_TRUE(undoPadEdit(engine(), kPad));
  EXPECT_EQ(sample().left, original) << "reverse then undo";
  pushPadEdit(engine(), kPad, kCrush);
  pushPadEdit(engine(), kPad, kFold);
  ASSERT_TRUE(undoPadEdit(engine(), kPad));
  EXPECT_EQ(sample().editCount, 1);
  EXPECT_EQ(sample().left, replayedLeft({kCrush}));
  ASSERT_TRUE(resetPadEdits(engine(), kPad));
  EXPECT_EQ(sample().editCount, 0);
  EXPECT_EQ(sample().left, original);
  EXPECT_EQ(sample().pristineLeft, original) << "edits never touch the originals";
}

TEST_F(PadEdits, TheThirtyThirdEditIsRefusedSoTheChainStillRebuildsTheSound) {
  for (int i = 0; i < kMaxSampleEdits; ++i) ASSERT_TRUE(pushPadEdit(engine(), kPad, i % 2 ? kReverse : kCrush)) << i;
  const std::vector<float> full = sample().left;
  EXPECT_FALSE(pushPadEdit(engine(), kPad, kFold));
  EXPECT_EQ(sample().editCount, kMaxSampleEdits);
  EXPECT_EQ(sample().left, full);
  EXPECT_EQ(sample().editList[0].type, kEditCrush) << "no record is dropped";
}

TEST_F(PadEdits, RecordsNoChainMayHoldAreRefused) {
  const std::vector<float> original = sample().left;
  for (const SampleEdit& edit : {SampleEdit{9, 0, 0, 0}, SampleEdit{-2, 0, 0, 0}, SampleEdit{kEditCrush, 8, NAN, 0},
                                 SampleEdit{kEditFold, 0, INFINITY, 0}, SampleEdit{kEditFold, 0, 0.5f, NAN}})
    EXPECT_FALSE(pushPadEdit(engine(), kPad, edit)) << edit.type;
  EXPECT_FALSE(pushPadEdit(engine(), 16, kReverse));
  EXPECT_FALSE(pushPadEdit(engine(), -1, kReverse));
  EXPECT_EQ(sample().editCount, 0);
  EXPECT_EQ(sample().left, original);
}

TEST_F(PadEdits, EveryChangeSilencesThePadInsideItsGuard) {
  PadChannel& channel = instance->engine.pads[kPad];
  const std::uint32_t generation = channel.sampleGeneration.load();
  channel.playing.store(true);
  channel.pendingTrigger.store(true);
  ASSERT_TRUE(pushPadEdit(engine(), kPad, kReverse));
  EXPECT_FALSE(channel.playing.load());
  EXPECT_FALSE(channel.pendingTrigger.load());
  EXPECT_EQ(channel.sampleGeneration.load(), generation + 2);
  EXPECT_FALSE(channel.editing.load());
}

TEST_F(PadEdits, ABusyAudioSideLeavesThePadUntouched) {
  const std::vector<float> original = sample().left;
  instance->engine.inRenderCount.store(1);  // a render pass that never ends
  EXPECT_FALSE(pushPadEdit(engine(), kPad, kReverse));
  instance->engine.inRenderCount.store(0);
  EXPECT_EQ(sample().editCount, 0);
  EXPECT_EQ(sample().left, original);
  EXPECT_TRUE(pushPadEdit(engine(), kPad, kReverse)) << "the mutex was released";
}

TEST_F(PadEdits, RestoreReplaysTheAcceptedRecordsFromTheOriginal) {
  pushPadEdit(engine(), kPad, kFold);
  std::vector<SampleEdit> records = {kCrush, {11, 0, 0, 0}, kReverse, {kEditRing, 0, NAN, 0}};
  ASSERT_TRUE(restore(records));
  EXPECT_EQ(sample().editCount, 2);
  EXPECT_EQ(sample().left, replayedLeft({kCrush, kReverse}));
  std::vector<SampleEdit> many(40, kReverse);
  ASSERT_TRUE(restore(many));
  EXPECT_EQ(sample().editCount, kMaxSampleEdits);
  EXPECT_EQ(sample().left, sample().pristineLeft) << "32 reversals";
  SampleEdit copied[kMaxSampleEdits];
  EXPECT_EQ(copyPadEdits(engine(), kPad, copied), kMaxSampleEdits);
  EXPECT_EQ(copied[31].type, kEditReverse);
}

TEST_F(PadEdits, ARestoreOfTheChainAPadHasTakesNoGuard) {
  const std::uint32_t generation = instance->engine.pads[kPad].sampleGeneration.load();
  EXPECT_FALSE(restore({}));
  EXPECT_EQ(instance->engine.pads[kPad].sampleGeneration.load(), generation);
  pushPadEdit(engine(), kPad, kReverse);
  pushPadEdit(engine(), kPad, kFold);
  const std::uint32_t edited = instance->engine.pads[kPad].sampleGeneration.load();
  EXPECT_FALSE(restore({kReverse, kFold})) << "the chain it has";
  EXPECT_EQ(instance->engine.pads[kPad].sampleGeneration.load(), edited);
  ASSERT_TRUE(restore({kReverse, {kEditFold, 0, -0.0f, 0.0f}})) << "another number, however close";
  ASSERT_TRUE(restore({}));
  EXPECT_EQ(sample().editCount, 0);
  EXPECT_EQ(sample().left, sample().pristineLeft);
}

// Fifteen chains restored together, on several threads, give each pad what its edits made live
// give it; the pad the restore does not list keeps its chain.
TEST_F(PadEdits, ARestoreOfManyPadsMatchesTheEditsMadeLive) {
  constexpr int kUnlisted = 5;
  InstancePtr live(createInstance(nullptr));
  PadEditRecords pads[kPadCount];
  for (int pad = 0; pad < kPadCount; ++pad) {
    PadEditRecords& records = pads[pad];
    records.present = pad != kUnlisted;
    records.count = 4 + pad;
    for (int i = 0; i < records.count; ++i) {
      records.edits[i] = kSampleEditButtons[(pad * 3 + i) % kSampleEditButtonCount].edit;
      ASSERT_TRUE(pushPadEdit(live->engine, pad, records.edits[i]));
    }
  }
  pushPadEdit(engine(), kUnlisted, kReverse);
  const std::vector<float> unlisted = instance->engine.pads[kUnlisted].sample.left;
  EXPECT_EQ(restorePadEdits(engine(), pads), kPadCount - 1);
  for (int pad = 0; pad < kPadCount; ++pad) {
    SCOPED_TRACE(pad);
    const PadSample& restored = instance->engine.pads[pad].sample;
    if (pad == kUnlisted) {
      EXPECT_EQ(restored.editCount, 1);
      EXPECT_EQ(restored.left, unlisted);
      continue;
    }
    EXPECT_EQ(restored.editCount, pads[pad].count);
    EXPECT_EQ(restored.left, live->engine.pads[pad].sample.left);
    EXPECT_EQ(restored.right, live->engine.pads[pad].sample.right);
  }
}

namespace {

// Sounds whose making can be watched: each pad's its own sine, `faultAt` throws the first time that
// pad is made, and `longerAt` comes out longer than it said it would. `sequence`: the pads as made.
class TestSounds final : public PadSoundSource {
 public:
  explicit TestSounds(Engine& engine) : engine_(engine) {}
  int faultAt = -1;
  int longerAt = -1;
  int made[kPadCount] = {};
  std::vector<int> sequence;

  int sampleRate() const override { return 44100; }
  std::size_t frames(int pad) const override { return 2000 + 300 * static_cast<std::size_t>(pad); }
  bool make(int pad, PreparedSample& sound) override {
    sequence.push_back(pad);
    if (++made[pad] == 1 && pad == faultAt) throw std::runtime_error("a synthesis fault");
    sound = soundOf(pad);
    return true;
  }
  void install(int pad, PreparedSample& sound) override { installPadSound(engine_, pad, sound, 0); }

  PreparedSample soundOf(int pad) const {
    PreparedSample sound;
    sound.sampleRate = sampleRate();
    const std::size_t frameCount = frames(pad) + (pad == longerAt ? 5000 : 0);
    for (std::size_t i = 0; i < frameCount; ++i) {
      sound.left.push_back(0.8f * std::sin(0.01f * static_cast<float>((pad + 1) * i)));
      sound.right.push_back(0.5f * std::cos(0.013f * static_cast<float>((pad + 2) * i)));
    }
    sound.pristineLeft = sound.left;
    sound.pristineRight = sound.right;
    return sound;
  }

 private:
  Engine& engine_;
};

// Chains of every length up to 32 that read carriers and resynthesise; pad 9 lists none.
void listChains(PadEditRecords (&pads)[kPadCount]) {
  const SampleEdit kinds[] = {{kEditRing, 0, 0.5f, 0.0f}, {kEditSub, 0, 0.5f, 0.0f}, {kEditResynth, 1, 0.5f, 0.0f},
                              kReverse, kFold, kCrush};
  for (int pad = 0; pad < kPadCount; ++pad) {
    pads[pad].present = pad != 9;
    pads[pad].count = pad == 15 ? kMaxSampleEdits : 1 + pad % 5;
    for (int i = 0; i < pads[pad].count; ++i) pads[pad].edits[i] = kinds[(pad + i) % std::size(kinds)];
  }
}

}  // namespace

// A kit change with its chains gives each pad the sound and chain it would have had from the sound
// alone and its edits pushed one by one, the longest chains made first. A fault while making a pad
// leaves it and the pads to be made after it to be made again without their chains, and a sound
// that came out longer than said is not replayed over carriers too short for it: restorePadEdits
// then finishes those alike.
TEST_F(PadEdits, SoundsMadeWithTheirChainsMatchTheEditsMadeLive) {
  PadEditRecords pads[kPadCount];
  listChains(pads);
  TestSounds sounds(engine());
  sounds.faultAt = 6;
  sounds.longerAt = 3;
  InstancePtr live(createInstance(nullptr));
  for (int pad = 0; pad < kPadCount; ++pad) {
    PreparedSample sound = sounds.soundOf(pad);
    ASSERT_TRUE(installPadSound(live->engine, pad, sound, 0));
    for (int i = 0; i < pads[pad].count && pads[pad].present; ++i)
      ASSERT_TRUE(pushPadEdit(live->engine, pad, pads[pad].edits[i]));
  }
  installSoundsWithEdits(pads, sounds);
  ASSERT_EQ(sounds.sequence.front(), 15) << "the longest chain's sound comes first";
  bool left[kPadCount] = {};
  const auto fault = std::find(sounds.sequence.begin(), sounds.sequence.end(), sounds.faultAt);
  ASSERT_GT(fault - sounds.sequence.begin(), 4) << "some chains were replayed before the fault";
  for (auto pad = fault; pad != sounds.sequence.end(); ++pad) left[*pad] = true;
  int leftOver = 0;
  for (int pad = 0; pad < kPadCount; ++pad) {
    SCOPED_TRACE(pad);
    const PadSample& sample = instance->engine.pads[pad].sample;
    EXPECT_EQ(sounds.made[pad], pad == sounds.faultAt ? 2 : 1);
    EXPECT_EQ(sample.pristineLeft, live->engine.pads[pad].sample.pristineLeft);
    if (left[pad] || pad == sounds.longerAt || pad == 9) {
      leftOver += pads[pad].present ? 1 : 0;
      EXPECT_EQ(sample.editCount, 0);
      EXPECT_EQ(sample.left, sample.pristineLeft);
    } else {
      EXPECT_EQ(sample.editCount, pads[pad].count);
      EXPECT_EQ(sample.left, live->engine.pads[pad].sample.left);
      EXPECT_EQ(sample.right, live->engine.pads[pad].sample.right);
    }
  }
  EXPECT_GE(leftOver, 4);
  EXPECT_EQ(restorePadEdits(engine(), pads), leftOver) << "the pads left over; the others have their chains";
  for (int pad = 0; pad < kPadCount; ++pad) {
    SCOPED_TRACE(pad);
    EXPECT_EQ(instance->engine.pads[pad].sample.left, live->engine.pads[pad].sample.left);
    EXPECT_EQ(instance->engine.pads[pad].sample.right, live->engine.pads[pad].sample.right);
  }
}
