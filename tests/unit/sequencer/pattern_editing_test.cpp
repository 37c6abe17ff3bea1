/*
 * Applies the editor's commands to an instance and checks the cells, bar selection, undo history
 * and session flag they leave behind. A test prepares cells directly, takes a PatternEditTarget
 * for the instance and passes it to the commands, which find their bar through the current groove,
 * the selected pad and that lane's current bar. No clock or audio runs, so results show at once.
 * The random tools start from the instance's fresh stream, which makes their values predictable.
 */
#include "sequencer/pattern_editing.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/pattern_edit_target.h"
#include "host/plugin_instance.h"

namespace {

class PatternEditingTest : public ::testing::Test {
 protected:
  // The table test also calls this for each row. It replaces the instance, so references into the
  // old one and targets made from it must not be used afterwards.
  void SetUp() override { instance = std::make_unique<PluginInstance>(); }

  // The target follows the instance's live selection: tests change selectedPad or a lane's current
  // bar after taking it, and later commands act on the new choice.
  PatternEditTarget target() { return patternEditTarget(*instance); }
  // The default is groove 0, not the current groove. The helpers bar and cell build on it, so they
  // keep looking at groove 0 after a test selects another.
  Pattern& pattern(int index = 0) { return instance->engine.patterns[index]; }
  Bar& bar(int pad = 0, int index = 0) { return pattern().lanes[pad].bars[index]; }
  StepCell& cell(int step, int pad = 0, int index = 0) { return bar(pad, index).steps[step]; }

  std::vector<float> velocities(const Bar& b) {
    std::vector<float> v;
    for (const StepCell& c : b.steps) v.push_back(c.velocity);
    return v;
  }

  std::unique_ptr<PluginInstance> instance;
};

// Every field of two bars, so that a restored bar is shown to be the same in each.
void expectSameBar(const Bar& actual, const Bar& expected, const std::string& what) {
  // Each field is compared by name, so a field added to StepCell has to be added here too, or a
  // restore that loses it would go unnoticed.
  for (int s = 0; s < kStepCount; ++s) {
    const StepCell& a = actual.steps[s];
    const StepCell& e = expected.steps[s];
    const bool same = a.velocity == e.velocity && a.ratchet == e.ratchet && a.reverse == e.reverse &&
                      a.cutoff == e.cutoff && a.resonance == e.resonance && a.pitch == e.pitch && a.pan == e.pan &&
                      a.gate == e.gate && a.late == e.late && a.delaySend == e.delaySend &&
                      a.delaySendShown == e.delaySendShown && a.muted == e.muted && a.triplet == e.triplet;
    EXPECT_TRUE(same) << what << ": step " << s;
  }
}

TEST_F(PatternEditingTest, StepCommandsChangeTheirCellAsTabled) {
  // The fields that the step commands may change. Each row gives them before and after, so a side
  // effect such as unmuting shows up as well.
  struct Cell {
    float velocity;
    int ratchet;
    bool muted, triplet, reverse;
    float late;
  };
  struct Case {
    const char* name;
    Cell before;
    std::function<void(PatternEditTarget&)> command;
    Cell after;
  };
  // Waking a silent step gives 0.8 for toggle and ratchet up, but 0.85 for set ratchet and
  // triplet. Set ratchet also wakes a step at 0.02. Ratchet up goes from 4 straight to 8, and a
  // value off the list, such as 6, steps down to 1 and not to 4. Set ratchet accepts 6 but ignores
  // 9.
  const Case cases[] = {
      {"toggle on",
       {0.0f, 1, true, false, false, 0.0f},
       [](auto& t) { toggleStep(t, 3); },
       {0.8f, 1, false, false, false, 0.0f}},
      {"toggle off keeps the mute",
       {0.6f, 1, true, false, false, 0.0f},
       [](auto& t) { toggleStep(t, 3); },
       {0.0f, 1, true, false, false, 0.0f}},
      {"toggle off a step quieter than 0.01 that still plays",
       {0.005f, 1, false, false, false, 0.0f},
       [](auto& t) { toggleStep(t, 3); },
       {0.0f, 1, false, false, false, 0.0f}},
      {"accent",
       {0.5f, 1, true, false, false, 0.0f},
       [](auto& t) { accentStep(t, 3, false); },
       {1.0f, 1, false, false, false, 0.0f}},
      {"accent down by key",
       {0.96f, 1, false, false, false, 0.0f},
       [](auto& t) { accentStep(t, 3, false); },
       {0.7f, 1, false, false, false, 0.0f}},
      {"accent down by click",
       {1.0f, 1, false, false, false, 0.0f},
       [](auto& t) { accentStep(t, 3, true); },
       {0.72f, 1, false, false, false, 0.0f}},
      {"ghost",
       {0.9f, 1, true, false, false, 0.0f},
       [](auto& t) { ghostStep(t, 3); },
       {0.35f, 1, false, false, false, 0.0f}},
      {"nudge up stops at 1",
       {0.95f, 1, false, false, false, 0.0f},
       [](auto& t) { nudgeVelocity(t, 3, StepDirection::up); },
       {1.0f, 1, false, false, false, 0.0f}},
      {"nudge down stops at 0",
       {0.05f, 1, true, false, false, 0.0f},
       [](auto& t) { nudgeVelocity(t, 3, StepDirection::down); },
       {0.0f, 1, true, false, false, 0.0f}},
      {"ratchet up wakes a silent step",
       {0.0f, 4, false, false, false, 0.0f},
       [](auto& t) { cycleRatchet(t, 3, StepDirection::up); },
       {0.8f, 8, false, false, false, 0.0f}},
      {"ratchet up stops at 8",
       {0.5f, 8, false, false, false, 0.0f},
       [](auto& t) { cycleRatchet(t, 3, StepDirection::up); },
       {0.5f, 8, false, false, false, 0.0f}},
      {"ratchet down from one off the list",
       {0.5f, 6, false, false, false, 0.0f},
       [](auto& t) { cycleRatchet(t, 3, StepDirection::down); },
       {0.5f, 1, false, false, false, 0.0f}},
      {"ratchet down does not wake",
       {0.0f, 3, false, false, false, 0.0f},
       [](auto& t) { cycleRatchet(t, 3, StepDirection::down); },
       {0.0f, 2, false, false, false, 0.0f}},
      {"set ratchet wakes and unmutes",
       {0.02f, 1, true, false, false, 0.0f},
       [](auto& t) { setRatchet(t, 3, 6); },
       {0.85f, 6, false, false, false, 0.0f}},
      {"set ratchet unmutes a loud step",
       {0.6f, 1, true, false, false, 0.0f},
       [](auto& t) { setRatchet(t, 3, 2); },
       {0.6f, 2, false, false, false, 0.0f}},
      {"set ratchet 9 does nothing",
       {0.6f, 1, true, false, false, 0.0f},
       [](auto& t) { setRatchet(t, 3, 9); },
       {0.6f, 1, true, false, false, 0.0f}},
      {"clear extras",
       {0.6f, 4, true, true, true, 0.3f},
       [](auto& t) { clearStepExtras(t, 3); },
       {0.6f, 1, false, false, false, 0.0f}},
      {"reverse",
       {0.6f, 1, false, false, false, 0.0f},
       [](auto& t) { toggleReverse(t, 3); },
       {0.6f, 1, false, false, true, 0.0f}},
      {"triplet on wakes",
       {0.0f, 1, true, false, false, 0.0f},
       [](auto& t) { toggleTriplet(t, 3); },
       {0.85f, 1, false, true, false, 0.0f}},
      {"triplet off does not wake",
       {0.0f, 1, true, true, false, 0.0f},
       [](auto& t) { toggleTriplet(t, 3); },
       {0.0f, 1, true, false, false, 0.0f}},
      {"mute keeps the velocity",
       {0.6f, 2, false, false, false, 0.0f},
       [](auto& t) { toggleStepMute(t, 3); },
       {0.6f, 2, true, false, false, 0.0f}},
      {"reset late",
       {0.6f, 1, false, true, false, -0.4f},
       [](auto& t) { resetLate(t, 3); },
       {0.6f, 1, false, false, false, 0.0f}},
      {"step 16 does nothing",
       {0.6f, 1, false, false, false, 0.0f},
       [](auto& t) { toggleStep(t, 16); },
       {0.6f, 1, false, false, false, 0.0f}},
  };
  for (const Case& c : cases) {
    // A new instance for each row starts with an empty undo history and a clear session flag,
    // which the checks at the end rely on. The cell reference below has to be taken after this.
    SetUp();
    StepCell& step = cell(3);
    step.velocity = c.before.velocity;
    step.ratchet = c.before.ratchet;
    step.muted = c.before.muted;
    step.triplet = c.before.triplet;
    step.reverse = c.before.reverse;
    step.late = c.before.late;
    step.pitch = 2.0f;  // no command touches it
    PatternEditTarget t = target();
    c.command(t);
    EXPECT_FLOAT_EQ(step.velocity, c.after.velocity) << c.name;
    EXPECT_EQ(step.ratchet, c.after.ratchet) << c.name;
    EXPECT_EQ(step.muted, c.after.muted) << c.name;
    EXPECT_EQ(step.triplet, c.after.triplet) << c.name;
    EXPECT_EQ(step.reverse, c.after.reverse) << c.name;
    EXPECT_FLOAT_EQ(step.late, c.after.late) << c.name;
    EXPECT_FLOAT_EQ(step.pitch, 2.0f) << c.name;
    // The row's name decides what is expected here, so its wording matters. "ratchet up stops at
    // 8" leaves the cell as it was yet still counts as an edit, with an undo entry and the session
    // flag. Only rows saying "does nothing" expect neither.
    const bool changedSomething = std::string(c.name).find("does nothing") == std::string::npos;
    EXPECT_EQ(instance->patternEditing.stepUndoCount, changedSomething ? 1 : 0) << c.name;
    EXPECT_EQ(instance->sessionChanged, changedSomething) << c.name;
  }
}

TEST_F(PatternEditingTest, CommandsWorkOnTheSelectedPadsCurrentBarOfTheCurrentGroove) {
  instance->engine.sequencer.currentPattern = 5;
  instance->engine.sequencer.selectedPad = 9;
  instance->engine.patterns[5].lanes[9].currentBar = 3;
  PatternEditTarget t = target();
  toggleStep(t, 7);
  EXPECT_FLOAT_EQ(instance->engine.patterns[5].lanes[9].bars[3].steps[7].velocity, 0.8f);
  // The same step on pad 0, bar 0 of groove 0 stays silent, so the command followed all three
  // selections.
  EXPECT_FLOAT_EQ(cell(7).velocity, 0.0f);
}

TEST_F(PatternEditingTest, FillCyclesFromQuartersToEighthsToEveryStepAndBack) {
  PatternEditTarget t = target();
  const float q = 0.9f, e = 0.7f;
  const std::vector<float> quarters{q, 0, 0, 0, q, 0, 0, 0, q, 0, 0, 0, q, 0, 0, 0};
  const std::vector<float> eighths{q, 0, e, 0, q, 0, e, 0, q, 0, e, 0, q, 0, e, 0};
  const std::vector<float> every{q, e, e, e, q, e, e, e, q, e, e, e, q, e, e, e};
  // The bar starts empty. Each call reads the stage from what the previous one left, so the four
  // results have to come in this order.
  for (const auto& expected : {quarters, eighths, every, quarters}) {
    fillBar(t);
    EXPECT_EQ(velocities(bar()), expected);
  }
}

TEST_F(PatternEditingTest, FillOnEightSoundingStepsAnywhereFillsEveryStep) {
  // Eight steps sound, as many as in the eighths stage, though in other places. The count picks
  // the next stage, which is every step.
  for (int step : {1, 2, 3, 5, 7, 11, 13, 14}) cell(step).velocity = 0.3f;
  cell(2).velocity = 0.004f;  // plays, so it sounds for the tools too
  // A muted step is filled and unmuted as well, otherwise the full bar would have a silent gap.
  cell(9).muted = true;
  PatternEditTarget t = target();
  fillBar(t);
  for (const StepCell& c : bar().steps) {
    EXPECT_GT(c.velocity, 0.5f);
    EXPECT_FALSE(c.muted);
  }
}

TEST_F(PatternEditingTest, OffbeatsInvertAndClear) {
  cell(0).velocity = 0.6f;
  cell(3).velocity = 0.005f;
  // These extras are here for clearBar, which must reset them. The mute and pitch on step 5 are
  // there to show what it keeps.
  cell(3).ratchet = 4;
  cell(3).triplet = true;
  cell(3).reverse = true;
  cell(5).muted = true;
  cell(5).pitch = 3.0f;
  PatternEditTarget t = target();
  invertBar(t);
  std::vector<float> inverted(kStepCount, 0.75f);
  // Steps 0 and 3 were sounding and fall silent; the other fourteen go to 0.75, including the
  // muted step 5.
  inverted[0] = inverted[3] = 0.0f;
  EXPECT_EQ(velocities(bar()), inverted) << "0.005 plays, so it counts as sounding";
  EXPECT_TRUE(cell(5).muted) << "invert leaves mutes";
  invertBar(t);
  std::vector<float> twice(kStepCount, 0.0f);
  twice[0] = twice[3] = 0.75f;
  EXPECT_EQ(velocities(bar()), twice) << "inverting twice gives 0.75, not the old velocities";
  fillOffbeats(t);
  // The off-beat fill overwrites the whole bar: steps 0 and 3, at 0.75 before, are now silent.
  EXPECT_EQ(velocities(bar()), (std::vector<float>{0, 0, .7f, 0, 0, 0, .7f, 0, 0, 0, .7f, 0, 0, 0, .7f, 0}));
  clearBar(t);
  EXPECT_EQ(velocities(bar()), std::vector<float>(kStepCount, 0.0f));
  EXPECT_EQ(cell(3).ratchet, 1);
  EXPECT_FALSE(cell(3).triplet);
  EXPECT_FALSE(cell(3).reverse);
  EXPECT_TRUE(cell(5).muted) << "clear keeps mutes and the other fields";
  EXPECT_FLOAT_EQ(cell(5).pitch, 3.0f);
}

TEST_F(PatternEditingTest, RotatingLeftThenRightRestoresTheBarExactly) {
  // The fields follow different cycles, so a rotation that moved only some of them, or moved them
  // by different amounts, would leave a mismatch.
  for (int step = 0; step < kStepCount; ++step) {
    StepCell& c = cell(step);
    c.velocity = 0.05f * static_cast<float>(step);
    c.ratchet = step % 8 + 1;
    c.triplet = step % 3 == 0;
    c.muted = step % 5 == 0;
    c.reverse = step % 2 == 0;
    c.pitch = static_cast<float>(step) - 8.0f;
    c.late = 0.01f * static_cast<float>(step);
  }
  // A copy by value taken before the edits; a reference would follow the rotation and compare the
  // bar with itself.
  const Bar original = bar();
  PatternEditTarget t = target();
  rotateLeft(t);
  EXPECT_FLOAT_EQ(cell(15).velocity, 0.0f) << "old step 0 becomes step 15";
  EXPECT_EQ(cell(0).ratchet, 2) << "old step 1 becomes step 0";
  rotateRight(t);
  expectSameBar(bar(), original, "left then right");
}

// The stream from state 1 gives 41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464, 5705, 28145.
TEST_F(PatternEditingTest, RandomPitchAndPanDrawFromTheInstancesStream) {
  PatternEditTarget t = target();
  randomPitchPan(t, 4);
  // The pitch is drawn before the pan: 41 mod 13 is 2, minus 6 gives -4. Swapping the two draws
  // would change both results.
  EXPECT_FLOAT_EQ(cell(4).pitch, -4.0f) << "41 mod 13 - 6";
  EXPECT_FLOAT_EQ(cell(4).pan, -0.28f) << "(18467 mod 71 - 35) / 100";
  // The step was silent, and the command wakes it at 0.85 so that the new pitch and pan can be
  // heard.
  EXPECT_FLOAT_EQ(cell(4).velocity, 0.85f);
  // The third number of the stream comes next, so the command drew exactly twice.
  EXPECT_EQ(nextRandom(instance->engine.random), 6334) << "the clock's random bars draw next from the same stream";
}

TEST_F(PatternEditingTest, RandomBarDrawsAChanceThenAVelocityForEachStep) {
  // Step 9 has a ratchet and a late offset beforehand, to show that the first is reset and the
  // second kept.
  cell(9).ratchet = 3;
  cell(9).late = 0.2f;
  PatternEditTarget t = target();
  randomBar(t);
  // Step 0: 41 < 70, velocity 18467 mod 46 / 100 + 0.55; step 1: 34 >= 18; step 2: 0 < 40, then 19169 mod 46 ...
  const float expected[] = {0.76f, 0, 0.88f, 0, 0, 0, 0, 0, 0.94f};
  // A step that fails its chance draws no velocity, which shifts all later draws. Steps 3 to 7
  // fail with 24, 78, 58, 62 and 64. Step 8 passes with 5 < 70 and then takes 28145 mod 46 = 39,
  // giving 0.39 + 0.55 = 0.94.
  for (int step = 0; step < 9; ++step) EXPECT_NEAR(cell(step).velocity, expected[step], 1e-6) << "step " << step;
  EXPECT_EQ(cell(9).ratchet, 1);
  EXPECT_FLOAT_EQ(cell(9).late, 0.2f) << "other fields are kept";
}

TEST_F(PatternEditingTest, HumaniseMovesOnlySoundingStepsAndKeepsThemAboveATenth) {
  cell(0).velocity = 0.9f;
  cell(4).velocity = 0.9f;
  cell(8).velocity = 0.1f;
  PatternEditTarget t = target();
  humaniseBar(t);
  // The first draw is 41, so the shift is (0.041 - 1) x 0.12, about -0.115, and the result is
  // about 0.785. The largest shift either way is 0.12.
  EXPECT_NEAR(cell(0).velocity, 0.9f + (0.041f - 1.0f) * 0.12f, 1e-6);
  EXPECT_NEAR(cell(4).velocity, 0.9f + (0.458f - 1.0f) * 0.12f, 1e-6) << "18467 mod 2001";
  // 6334 mod 2001 is 331, a shift of about -0.08. That would leave 0.02, so the floor holds the
  // step at 0.1.
  EXPECT_FLOAT_EQ(cell(8).velocity, 0.1f) << "6334 mod 2001 lowers it below the floor of 0.1";
  EXPECT_FLOAT_EQ(cell(1).velocity, 0.0f) << "silent steps draw nothing and stay silent";
}

TEST_F(PatternEditingTest, NineTogglesAndNineUndosRestoreOnlyTheLastEight) {
  PatternEditTarget t = target();
  for (int step = 0; step < 9; ++step) toggleStep(t, step);
  // The history holds eight entries; the ninth toggle pushed out the oldest, the one for step 0.
  EXPECT_EQ(instance->patternEditing.stepUndoCount, 8);
  // The ninth undo finds an empty history and must change nothing.
  for (int undo = 0; undo < 9; ++undo) undoStep(t);
  std::vector<float> expected(kStepCount, 0.0f);
  expected[0] = 0.8f;  // its entry was dropped
  EXPECT_EQ(velocities(bar()), expected);
}

TEST_F(PatternEditingTest, UndoRestoresTheRecordedBarWhateverIsSelectedNow) {
  PatternEditTarget t = target();
  toggleStep(t, 2);
  // The undo entry remembers which bar it belongs to, so it must go back to groove 0, pad 0 and
  // leave the new selection's bar alone.
  instance->engine.sequencer.currentPattern = 4;
  instance->engine.sequencer.selectedPad = 6;
  cell(2).ratchet = 3;  // changed by other means since
  undoStep(t);
  EXPECT_FLOAT_EQ(cell(2).velocity, 0.0f);
  // Undo puts back the whole recorded bar and not just the field the command changed, so the
  // ratchet set directly above is lost too.
  EXPECT_EQ(cell(2).ratchet, 1);
}

TEST_F(PatternEditingTest, PasteAndLaneDuplicateCanBeUndone) {
  cell(1).velocity = 0.5f;
  cell(5, 0, 1).velocity = 0.6f;
  PatternEditTarget t = target();
  // Nothing has been copied yet. The command has to return before it records an undo entry or
  // marks the session as changed.
  pasteBar(t);
  EXPECT_EQ(instance->patternEditing.stepUndoCount, 0) << "an empty clipboard pastes nothing";
  EXPECT_FALSE(instance->sessionChanged);
  copyBarToClipboard(t);
  // Toggled after the copy, so step 9 is in bar 0 but not in the clipboard. It also puts an entry
  // under the paste in the history.
  toggleStep(t, 9);
  pattern().lanes[0].currentBar = 1;
  // Bar 1 already has a hit on step 5, so the undo has to bring back real content and not just an
  // empty bar.
  const Bar beforePaste = bar(0, 1);
  pasteBar(t);
  EXPECT_FLOAT_EQ(cell(1, 0, 1).velocity, 0.5f);
  undoStep(t);
  expectSameBar(bar(0, 1), beforePaste, "undo after paste");
  EXPECT_FLOAT_EQ(cell(9).velocity, 0.8f) << "the toggle before it stays";

  pattern().lanes[0].currentBar = 0;
  // Taken by value before the duplicate overwrites bar 1, the bar that follows the lane's current
  // bar 0.
  const Bar overwritten = bar(0, 1);
  duplicateLaneBar(t);
  EXPECT_EQ(pattern().lanes[0].currentBar, 1);
  EXPECT_EQ(pattern().currentBar, 1);
  // The duplicate takes bar 0 as it is now, with the toggle on step 9 that the clipboard lacked.
  EXPECT_FLOAT_EQ(cell(9, 0, 1).velocity, 0.8f);
  undoStep(t);
  expectSameBar(bar(0, 1), overwritten, "undo after duplicate");
}

TEST_F(PatternEditingTest, DuplicatingTheLanesLastBarWritesBarZeroAndLeavesItsChainAlone) {
  // Bar 0 is the target of the copy and is disabled here, to show that duplicating one lane does
  // not enable the bar it writes.
  pattern().barEnabled[0] = false;
  pattern().barEnabled[7] = true;
  // From bar 7, the last one, the next bar wraps round to 0.
  pattern().lanes[0].currentBar = 7;
  cell(3, 0, 7).velocity = 0.7f;
  // The same hit on another lane; it must not appear in bar 0, since pad 0 is the selected one.
  cell(3, 1, 7).velocity = 0.7f;
  PatternEditTarget t = target();
  duplicateLaneBar(t);
  EXPECT_FLOAT_EQ(cell(3, 0, 0).velocity, 0.7f);
  EXPECT_FLOAT_EQ(cell(3, 1, 0).velocity, 0.0f) << "only the selected lane";
  EXPECT_FALSE(pattern().barEnabled[0]);
  EXPECT_EQ(pattern().lanes[0].currentBar, 0);
}

TEST_F(PatternEditingTest, BarButtonsEnableSelectAndDisableButNeverTheLastBar) {
  PatternEditTarget t = target();
  // Bar 0 is enabled and current, so a plain click would normally disable it. As the last enabled
  // bar it stays, and the session is not marked as changed.
  clickBar(t, 0, false);
  EXPECT_TRUE(pattern().barEnabled[0]) << "the only bar, already current: nothing changes";
  EXPECT_FALSE(instance->sessionChanged);
  clickBar(t, 0, true);
  EXPECT_TRUE(pattern().barEnabled[0]);
  // Chaining is switched off by hand so that the next click can be seen to turn it on again.
  for (Lane& lane : pattern().lanes) lane.chain = false;

  clickBar(t, 3, false);  // enabled and current
  EXPECT_TRUE(pattern().barEnabled[3]);
  EXPECT_EQ(pattern().currentBar, 3);
  for (const Lane& lane : pattern().lanes) {
    EXPECT_EQ(lane.currentBar, 3);
    EXPECT_TRUE(lane.chain) << "two bars enabled: chained";
  }
  clickBar(t, 5, true);  // ctrl enables without selecting
  EXPECT_TRUE(pattern().barEnabled[5]);
  EXPECT_EQ(pattern().currentBar, 3);
  // Bars 0, 3 and 5 are enabled and 3 is current. A plain click on an enabled bar that is not
  // current selects it and disables nothing.
  clickBar(t, 0, false);  // enabled, not current: selected
  EXPECT_EQ(pattern().currentBar, 0);
  // The same click on the bar that is now current disables it. Bars 3 and 5 remain, and the
  // selection moves to 3, the lower one.
  clickBar(t, 0, false);  // current: disabled, the first enabled bar selected
  EXPECT_FALSE(pattern().barEnabled[0]);
  EXPECT_EQ(pattern().currentBar, 3);
  // With ctrl, an enabled bar is disabled directly, which leaves bar 5 alone for the check that
  // follows.
  clickBar(t, 3, true);
  EXPECT_FALSE(pattern().barEnabled[3]);
  clickBar(t, 5, true);
  EXPECT_TRUE(pattern().barEnabled[5]) << "ctrl never disables the last bar";
  EXPECT_EQ(countEnabledBars(pattern()), 1);
}

TEST_F(PatternEditingTest, NavigationChainingAndGrooveChoice) {
  PatternEditTarget t = target();
  instance->engine.sequencer.selectedPad = 2;
  // From bar 0 the previous bar wraps to 7. The two nextBar calls then go through 0 to 1, so both
  // directions wrap.
  previousBar(t);
  EXPECT_EQ(pattern().lanes[2].currentBar, 7);
  EXPECT_EQ(pattern().currentBar, 7);
  nextBar(t);
  nextBar(t);
  EXPECT_EQ(pattern().lanes[2].currentBar, 1);
  // The pattern's bar is moved without its lanes, so they disagree until alignLanes brings all of
  // them to 5.
  pattern().currentBar = 5;
  alignLanes(t);
  EXPECT_EQ(pattern().lanes[2].currentBar, 5) << "lanes follow the pattern's bar buttons";
  EXPECT_EQ(pattern().lanes[11].currentBar, 5);
  firstBar(t);
  EXPECT_EQ(pattern().lanes[2].currentBar, 0);

  cell(4).velocity = 0.6f;
  for (Lane& lane : pattern().lanes) lane.chain = false;
  // Unlike duplicateLaneBar, this copies lanes other than the selected one (pad 0 here, with pad 2
  // selected), enables the new bar, moves the lanes to it and chains them.
  duplicatePatternBar(t);
  EXPECT_FLOAT_EQ(cell(4, 0, 1).velocity, 0.6f);
  EXPECT_TRUE(pattern().barEnabled[1]);
  EXPECT_EQ(pattern().lanes[9].currentBar, 1);
  EXPECT_TRUE(pattern().lanes[9].chain);
  // The duplicate left the lanes chained, so this toggle has to switch the chain off on every
  // lane.
  toggleChain(t);
  for (const Lane& lane : pattern().lanes) EXPECT_FALSE(lane.chain);

  toggleRandomBars(t);
  EXPECT_TRUE(instance->engine.sequencer.randomBars);
  // The grooves are numbered 0 to 63. An index of 64 is ignored and is not clamped to the last
  // one.
  selectPattern(t, 64);
  EXPECT_EQ(instance->engine.sequencer.currentPattern, 0);
  selectPattern(t, 63);
  EXPECT_EQ(instance->engine.sequencer.currentPattern, 63);
}

TEST_F(PatternEditingTest, TransportSwitchesAndStopReturnsToStepZero) {
  PatternEditTarget t = target();
  play(t);
  EXPECT_TRUE(instance->engine.sequencer.internalPlaying);
  togglePlay(t);
  EXPECT_FALSE(instance->engine.sequencer.internalPlaying);
  togglePlay(t);
  // No clock runs here, so the shown step is set by hand to give stop something to reset.
  instance->engine.sequencer.shownStep = 6;
  stop(t);
  EXPECT_FALSE(instance->engine.sequencer.internalPlaying);
  EXPECT_EQ(instance->engine.sequencer.shownStep, 0);
  // One press is counted, from stop. The togglePlay that switched playback off earlier added none,
  // so pausing and stopping stay distinct for the clock.
  EXPECT_EQ(instance->engine.sequencer.stopPresses, 1u);
  EXPECT_TRUE(instance->sessionChanged);
}

}  // namespace
