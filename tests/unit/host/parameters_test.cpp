// Stored values, engine targets and host notification of the automatable parameters.
#include "host/parameters.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <memory>

#include "engine/clock_strikes.h"
#include "hosted_effect.h"

namespace {

// The seventeen engine values a pad's parameters drive, in kind order.
std::array<double, kPadParameterKinds> padEngineValues(const PadChannel& pad) {
  // Turns numbers and flags alike into double, so one array can hold and compare them. The order
  // below must match the kind numbers, because tests use a kind as the index into it.
  auto d = [](auto x) { return static_cast<double>(x); };
  return {d(pad.volume),     d(pad.pan),     d(pad.pitch),   d(pad.fine),       d(pad.gate),   d(pad.cutoff),
          d(pad.resonance),  d(pad.filterMode), d(pad.attack), d(pad.decay),   d(pad.sustain), d(pad.release),
          d(pad.chokeGroup), d(pad.bus),     d(pad.duck),    d(pad.mute),       d(pad.solo)};
}

// Copies of engine values, taken before and after a call and compared. Swing is not among them, so
// an unchanged snapshot says nothing about it.
struct EngineSnapshot {
  std::array<std::array<double, kPadParameterKinds>, kPadCount> pads;
  float masterVolTarget;
  float magicAmount;
  float scThresholdDb;
  float scRatio;
};

EngineSnapshot snapshot(const PluginInstance& instance) {
  EngineSnapshot s{};
  for (int p = 0; p < kPadCount; ++p) s.pads[p] = padEngineValues(instance.engine.pads[p]);
  s.masterVolTarget = instance.engine.mix.masterVolTarget;
  s.magicAmount = instance.engine.mix.magicAmount;
  s.scThresholdDb = instance.engine.sidechain.scThresholdDb.load();
  s.scRatio = instance.engine.sidechain.scRatio.load();
  return s;
}

// The value setParameterDefaults must store at an index. The globals are listed by index, and the
// pad kinds share one row for all pads, with one exception below.
float expectedDefault(int index) {
  static constexpr float globals[kGlobalParameterCount] = {0.85f, 0, 0.54f, 0, 0, 0, 1, 1, 0,     0,
                                                           0,     0, 0,     0.55f, 0.5f, 0, 0, 0, 0, 0};
  static constexpr float kinds[kPadParameterKinds] = {0.9f, 0.5f, 0.5f, 0.5f, 0.5f, 1,    0, 0,   0.02f,
                                                      0.35f, 0,   0.1f, 0,    0,    0.65f, 0, 0};
  if (index < kGlobalParameterCount) return globals[index];
  int kind = padParameterKind(index);
  // The first pad does not duck by default, while the other fifteen hold 0.65.
  if (kind == kPadDuck && padParameterPad(index) == 0) return 0.0f;
  return kinds[kind];
}

}  // namespace

// An index is 20 + 16 * kind + pad. So 51 is 20 + 16 + 15, the pan of the last pad, and 52 already
// starts the next kind. The inverse functions are checked at such last pads, where an error of one
// would change the kind.
TEST(ParameterLayout, IndexesRunKindMajorFromTwenty) {
  EXPECT_EQ(padParameterIndex(kPadVol, 0), 20);
  EXPECT_EQ(padParameterIndex(kPadPan, 0), 36);
  EXPECT_EQ(padParameterIndex(kPadCut, 0), 100);
  EXPECT_EQ(padParameterIndex(kPadSolo, 15), 291);
  EXPECT_EQ(padParameterKind(291), kPadSolo);
  EXPECT_EQ(padParameterPad(291), 15);
  EXPECT_EQ(padParameterKind(51), kPadPan);
  EXPECT_EQ(padParameterPad(51), 15);
}

TEST(ParameterDefaults, AreStoredWithoutTouchingTheEngine) {
  // A bare instance, without the setup a created effect gets, so the snapshot shows what the
  // engine holds by itself.
  auto instance = std::make_unique<PluginInstance>();
  EngineSnapshot before = snapshot(*instance);
  setParameterDefaults(*instance);
  for (int index = 0; index < kParameterCount; ++index)
    EXPECT_FLOAT_EQ(instance->params[index], expectedDefault(index)) << "index " << index;
  EngineSnapshot after = snapshot(*instance);
  EXPECT_EQ(after.pads, before.pads);
  EXPECT_EQ(after.masterVolTarget, before.masterVolTarget);
  EXPECT_EQ(after.magicAmount, before.magicAmount);
  EXPECT_EQ(after.scRatio, before.scRatio) << "the engine keeps its own ratio while the parameter reads 0.5";
  EXPECT_EQ(after.scThresholdDb, before.scThresholdDb);
}

// Stored-only parameters start at their defaults. Those that drive the engine start at what the
// engine plays: the kit's voices (Vol 0.9 / 1.5, the hats' choke group 1 / 16), no ducking and the
// engine's 6:1 sidechain ratio, so that a first save reloads to the same sound.
TEST_F(HostedEffectFixture, CreatedInstanceHoldsTheDefaultsAndWhatTheEnginePlays) {
  // The stored-only indexes first, then master volume, drive, swing and threshold, whose defaults
  // already agree with the engine.
  for (int index : {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 15, 16, 17, 18, 19, 0, 1, 2, 13})
    EXPECT_FLOAT_EQ(effect->getParameter(effect, index), expectedDefault(index)) << "index " << index;
  // The ratio is 1 + 19 * value, so 6:1 is stored as 5/19, about 0.263, and not as the plain
  // default of 0.5.
  EXPECT_FLOAT_EQ(effect->getParameter(effect, kParamSCRatio), 5.0f / 19.0f);
  EXPECT_FLOAT_EQ(effect->getParameter(effect, padParameterIndex(kPadVol, 0)), 0.6f);
  EXPECT_FLOAT_EQ(effect->getParameter(effect, padParameterIndex(kPadCut, 3)), 1.0f);
  EXPECT_FLOAT_EQ(effect->getParameter(effect, padParameterIndex(kPadChok, 4)), 0.0625f);
  // This pad belongs to no choke group, unlike pad 4 above.
  EXPECT_FLOAT_EQ(effect->getParameter(effect, padParameterIndex(kPadChok, 6)), 0.0f);
  // The plain default for this pad would be 0.65, so a 0 shows that the value was taken from the
  // engine.
  EXPECT_FLOAT_EQ(effect->getParameter(effect, padParameterIndex(kPadDuck, 7)), 0.0f);
}

// A reload applies the stored values: after creation and any kit they must give the engine exactly
// what it holds.
TEST_F(HostedEffectFixture, AfterAKitEveryPadParameterGivesItsEngineField) {
  // The first kit, one from the middle and the last.
  for (int kit : {0, 131, 319}) {
    effect->dispatcher(effect, effSetProgram, 0, kit, nullptr, 0.0f);
    const EngineSnapshot before = snapshot(*instance);
    // Applies each parameter's own stored value again. The snapshots are compared for exact
    // equality, so a conversion from field to parameter and back that loses even the last bit
    // fails here.
    for (int index = 0; index < kParameterCount; ++index)
      applyParameter(*instance, index, instance->params[index], false);
    const EngineSnapshot after = snapshot(*instance);
    EXPECT_EQ(after.pads, before.pads) << "kit " << kit;
    EXPECT_EQ(after.masterVolTarget, before.masterVolTarget);
    EXPECT_EQ(after.scRatio, before.scRatio);
    EXPECT_EQ(after.scThresholdDb, before.scThresholdDb);
  }
  EXPECT_TRUE(recordedAutomation().empty()) << "a program change tells the host nothing back";
}

// One normalised value for a kind and pad, with the result expected in engine units such as hertz,
// seconds or semitones.
struct PadCase {
  int kind;
  int pad;
  float value;
  double engine;  // the pad field the value lands in
};

class PadParameterTargets : public ::testing::TestWithParam<PadCase> {};

TEST_P(PadParameterTargets, WriteExactlyOneFieldOfOnePad) {
  const PadCase c = GetParam();
  auto instance = std::make_unique<PluginInstance>();
  EngineSnapshot before = snapshot(*instance);
  applyParameter(*instance, padParameterIndex(c.kind, c.pad), c.value, false);
  EngineSnapshot after = snapshot(*instance);
  // The tolerance grows with the value: 2 Hz at a cutoff of 20000, but 0.0001 for results of 1 or
  // less.
  EXPECT_NEAR(after.pads[c.pad][c.kind], c.engine, 1e-4 * std::max(1.0, std::fabs(c.engine)));
  // Puts the old value back into the one field that may change. Whatever still differs from the
  // earlier snapshot was written by mistake.
  after.pads[c.pad][c.kind] = before.pads[c.pad][c.kind];
  EXPECT_EQ(after.pads, before.pads) << "another field or pad changed";
  EXPECT_EQ(after.masterVolTarget, before.masterVolTarget);
  EXPECT_FLOAT_EQ(instance->params[padParameterIndex(c.kind, c.pad)], c.value);
}

// Several cases sit on either side of a switch point. Filter mode is still 0 at 0.25 and becomes 1
// at 0.26; mute and solo need more than 0.5. Pitch 0.51 is 0.48 semitones and lands on 0. Cutoff
// 0.5 is the geometric middle, 20 * sqrt(1000) or about 632 Hz. Choke reaches 16 only at 1.0,
// since 0.99 gives 15.84 and so 15, while the bus ends at 15 because it counts from 0.
INSTANTIATE_TEST_SUITE_P(
    EveryKind, PadParameterTargets,
    ::testing::Values(PadCase{kPadVol, 0, 1.0f, 1.5}, PadCase{kPadVol, 15, 0.5f, 0.75},
                      PadCase{kPadPan, 0, 0.5f, 0.0}, PadCase{kPadPan, 3, 0.2f, -0.6},
                      PadCase{kPadPtch, 1, 1.0f, 24}, PadCase{kPadPtch, 1, 0.0f, -24},
                      PadCase{kPadPtch, 2, 0.75f, 12}, PadCase{kPadPtch, 2, 0.51f, 0},
                      PadCase{kPadFine, 4, 0.25f, -50}, PadCase{kPadGate, 5, 1.0f, 2.01},
                      PadCase{kPadGate, 5, 0.0f, 0.01}, PadCase{kPadCut, 0, 0.0f, 20},
                      PadCase{kPadCut, 0, 1.0f, 20000}, PadCase{kPadCut, 6, 0.5f, 632.4555},
                      PadCase{kPadRes, 7, 1.0f, 0.98}, PadCase{kPadFltM, 8, 0.25f, 0},
                      PadCase{kPadFltM, 8, 0.26f, 1}, PadCase{kPadFltM, 8, 0.75f, 2},
                      PadCase{kPadFltM, 8, 1.0f, 3}, PadCase{kPadAtk, 9, 0.5f, 0.2501},
                      PadCase{kPadDec, 10, 0.5f, 0.755}, PadCase{kPadSus, 11, 0.3f, 0.3},
                      PadCase{kPadRel, 12, 1.0f, 3.005}, PadCase{kPadChok, 13, 0.99f, 15},
                      PadCase{kPadChok, 13, 1.0f, 16}, PadCase{kPadChok, 13, 0.05f, 0},
                      PadCase{kPadBus, 14, 1.0f, 15}, PadCase{kPadBus, 14, 0.5f, 8},
                      PadCase{kPadBus, 14, 0.03f, 0}, PadCase{kPadDuck, 15, 0.65f, 0.65},
                      PadCase{kPadMute, 0, 0.5f, 0}, PadCase{kPadMute, 0, 0.51f, 1},
                      PadCase{kPadSolo, 9, 0.5f, 0}, PadCase{kPadSolo, 9, 0.51f, 1}));

TEST(GlobalParameterTargets, MasterVolumeDriveAndSidechainFollowTheirValues) {
  auto instance = std::make_unique<PluginInstance>();
  applyParameter(*instance, kParamMstrVol, 0.3f, false);
  applyParameter(*instance, kParamMagic, 0.7f, false);
  applyParameter(*instance, kParamSCThres, 0.55f, false);
  applyParameter(*instance, kParamSCRatio, 0.5f, false);
  EXPECT_FLOAT_EQ(instance->engine.mix.masterVolTarget, 0.3f);
  EXPECT_FLOAT_EQ(instance->engine.mix.magicAmount, 0.7f);
  // The threshold runs from -40 to 0 dB: -40 + 0.55 * 40 is -18. As 0.55 has no exact float, the
  // check allows a small error, while the range ends below are compared exactly.
  EXPECT_NEAR(instance->engine.sidechain.scThresholdDb.load(), -18.0f, 1e-5);
  // 1 + 19 * 0.5 gives 10.5.
  EXPECT_FLOAT_EQ(instance->engine.sidechain.scRatio.load(), 10.5f);
  applyParameter(*instance, kParamSCThres, 0.0f, false);
  applyParameter(*instance, kParamSCRatio, 1.0f, false);
  EXPECT_EQ(instance->engine.sidechain.scThresholdDb.load(), -40.0f);
  EXPECT_EQ(instance->engine.sidechain.scRatio.load(), 20.0f);
}

TEST(GlobalParameterTargets, SwingReachesTheClockAtTheNextBlock) {
  auto instance = std::make_unique<PluginInstance>();
  applyParameter(*instance, kParamSwing, 0.25f, false);
  // Starting a block is what brings the swing to the sequencer, so this call has to stand between
  // the change and the check.
  startClockBlock(instance->engine, BlockTransport{true, 120.0}, 512);
  EXPECT_FLOAT_EQ(instance->engine.sequencer.swing, 0.25f);
}

TEST(GlobalParameterTargets, StoredOnlyIndexesChangeNothingElse) {
  auto instance = std::make_unique<PluginInstance>();
  setParameterDefaults(*instance);
  for (int index : {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 15, 16, 17, 18, 19}) {
    float storedBefore[kParameterCount];
    // Taken anew in each round, because the instance keeps the changes of the rounds before.
    std::copy(std::begin(instance->params), std::end(instance->params), storedBefore);
    EngineSnapshot before = snapshot(*instance);
    // Picks the far end of the range, so the value really changes: index 6 starts at 1 and goes to
    // 0, index 9 starts at 0 and goes to 1.
    float value = instance->params[index] > 0.5f ? 0.0f : 1.0f;
    applyParameter(*instance, index, value, false);
    EXPECT_EQ(instance->params[index], value) << "index " << index;
    // Makes the one permitted change in the copy. Equality of the whole arrays then proves that no
    // other parameter moved.
    storedBefore[index] = value;
    EXPECT_TRUE(std::equal(std::begin(storedBefore), std::end(storedBefore), std::begin(instance->params)))
        << "index " << index;
    EngineSnapshot after = snapshot(*instance);
    EXPECT_EQ(after.pads, before.pads) << "index " << index;
    EXPECT_EQ(after.masterVolTarget, before.masterVolTarget) << "index " << index;
    EXPECT_EQ(after.magicAmount, before.magicAmount) << "index " << index;
    EXPECT_EQ(after.scThresholdDb, before.scThresholdDb) << "index " << index;
    EXPECT_EQ(after.scRatio, before.scRatio) << "index " << index;
  }
}

TEST(ParameterValues, AreClampedAndNaNIsRefused) {
  auto instance = std::make_unique<PluginInstance>();
  const int vol = padParameterIndex(kPadVol, 2);
  applyParameter(*instance, vol, 1.7f, false);
  EXPECT_EQ(instance->params[vol], 1.0f);
  EXPECT_FLOAT_EQ(instance->engine.pads[2].volume, 1.5f);
  applyParameter(*instance, vol, -0.3f, false);
  EXPECT_EQ(instance->params[vol], 0.0f);
  EXPECT_EQ(instance->engine.pads[2].volume, 0.0f);
  applyParameter(*instance, vol, std::numeric_limits<float>::infinity(), false);
  EXPECT_EQ(instance->params[vol], 1.0f);
  // Sets a value inside the range before the NaN. If NaN were turned into either limit, the 0.4
  // and its gain of 0.6 would be lost.
  applyParameter(*instance, vol, 0.4f, false);
  applyParameter(*instance, vol, std::numeric_limits<float>::quiet_NaN(), false);
  EXPECT_FLOAT_EQ(instance->params[vol], 0.4f);
  EXPECT_FLOAT_EQ(instance->engine.pads[2].volume, 0.6f);
}

TEST(ParameterValues, OutOfRangeIndexesAreIgnored) {
  auto instance = std::make_unique<PluginInstance>();
  setParameterDefaults(*instance);
  float before[kParameterCount];
  std::copy(std::begin(instance->params), std::end(instance->params), before);
  // Includes both neighbours of the valid range, and the smallest int, from which subtracting the
  // 20 globals would overflow unless the range is tested first.
  for (int index : {-1, 292, 1000, std::numeric_limits<int>::min()}) applyParameter(*instance, index, 0.5f, true);
  EXPECT_TRUE(std::equal(std::begin(before), std::end(before), std::begin(instance->params)));
}

// The automate call carries the parameter in index and its value in opt; value and ptr stay empty.
// The host must hear 1.0, what was stored, and not the 1.7 that was passed in.
TEST_F(HostedEffectFixture, NotifiedChangeCallsTheHostOnceWithTheClampedValue) {
  applyParameter(*instance, 100, 1.7f, true);
  ASSERT_EQ(recordedAutomation().size(), 1u);
  const AutomateCall& call = recordedAutomation()[0];
  EXPECT_EQ(call.effect, effect);
  EXPECT_EQ(call.index, 100);
  EXPECT_EQ(call.value, 0);
  EXPECT_EQ(call.ptr, nullptr);
  EXPECT_EQ(call.opt, 1.0f);
}

TEST_F(HostedEffectFixture, UnnotifiedChangeStaysQuiet) {
  applyParameter(*instance, 0, 0.2f, false);
  EXPECT_TRUE(recordedAutomation().empty());
}

// Removes the effect record and the callback one at a time, so each is shown to be enough to stop
// the call. The value is stored in both cases.
TEST_F(HostedEffectFixture, NoNotificationWithoutEffectRecordOrCallback) {
  instance->host.effect = nullptr;
  applyParameter(*instance, 0, 0.2f, true);
  // Restored before the callback is taken away, so the second call is silent for that reason
  // alone.
  instance->host.effect = effect;
  instance->host.hostCallback = nullptr;
  applyParameter(*instance, 1, 0.2f, true);
  EXPECT_TRUE(recordedAutomation().empty());
  EXPECT_FLOAT_EQ(instance->params[0], 0.2f);
  EXPECT_FLOAT_EQ(instance->params[1], 0.2f);
}

// A change that comes from the host is limited like any other but not reported back, since the
// host already made it.
TEST_F(HostedEffectFixture, HostSetParameterClampsAndDoesNotCallBack) {
  effect->setParameter(effect, 20, 1.7f);
  EXPECT_EQ(effect->getParameter(effect, 20), 1.0f);
  EXPECT_FLOAT_EQ(instance->engine.pads[0].volume, 1.5f);
  EXPECT_TRUE(recordedAutomation().empty());
}

TEST_F(HostedEffectFixture, HostParameterCallsGuardTheirIndexAndEffect) {
  effect->setParameter(effect, 292, 0.5f);
  effect->setParameter(effect, -1, 0.5f);
  effect->setParameter(nullptr, 0, 0.5f);
  EXPECT_EQ(effect->getParameter(effect, 292), 0.0f);
  EXPECT_EQ(effect->getParameter(effect, -1), 0.0f);
  EXPECT_EQ(effect->getParameter(nullptr, 0), 0.0f);
  // The ends of the range still hold their starting values. Had 292 or -1 been moved to the
  // nearest valid index, 0.5 would now be stored in one of them.
  EXPECT_FLOAT_EQ(effect->getParameter(effect, 0), 0.85f);
  EXPECT_FLOAT_EQ(effect->getParameter(effect, 291), 0.0f);
}
