// The saved state compares and restores only the bars an operation touched; an operation that
// changed a step without saying so would lose it on reload. Every pattern operation runs here on
// an instance, and the whole of all 64 patterns must come back in a new one.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <string>

#include "chunk_host.h"
#include "host/pad_chop.h"
#include "host/pattern_edit_target.h"

namespace {

using Operation = std::function<void(PluginInstance&, PatternEditTarget&)>;

struct NamedOperation {
  const char* name;
  Operation run;
};

// Compares bits rather than values: 0.0f == -0.0f holds although their bits differ, so a sign lost
// on reload would pass, and a NaN would never equal itself even when it came back intact.
std::uint32_t bitsOf(float x) { return std::bit_cast<std::uint32_t>(x); }

// The first field of any step in which the two instances' patterns differ, or "" when none does.
std::string firstDifference(const Engine& a, const Engine& b) {
  // Stops at the first mismatch: a pattern's bar flags first, then for each lane its chain flag
  // and its steps. The selection (currentPattern, selectedPad, currentBar) is left out, so an
  // operation that only moved it counts as having changed nothing.
  for (int p = 0; p < kPatternCount; ++p) {
    for (int bar = 0; bar < kBarCount; ++bar)
      if (a.patterns[p].barEnabled[bar].load() != b.patterns[p].barEnabled[bar].load()) return "bar flag";
    for (int lane = 0; lane < kLaneCount; ++lane) {
      if (a.patterns[p].lanes[lane].chain.load() != b.patterns[p].lanes[lane].chain.load()) return "chain";
      for (int bar = 0; bar < kBarCount; ++bar)
        for (int step = 0; step < kStepCount; ++step) {
          const StepCell& x = a.patterns[p].lanes[lane].bars[bar].steps[step];
          const StepCell& y = b.patterns[p].lanes[lane].bars[bar].steps[step];
          // A field added to StepCell has to be added here too, or its loss on reload would go
          // unnoticed by the comparison.
          const bool same =
              bitsOf(x.velocity) == bitsOf(y.velocity) && x.ratchet == y.ratchet && x.reverse == y.reverse &&
              bitsOf(x.cutoff) == bitsOf(y.cutoff) && bitsOf(x.resonance) == bitsOf(y.resonance) &&
              bitsOf(x.pitch) == bitsOf(y.pitch) && bitsOf(x.pan) == bitsOf(y.pan) && bitsOf(x.gate) == bitsOf(y.gate) &&
              bitsOf(x.late) == bitsOf(y.late) && bitsOf(x.delaySend) == bitsOf(y.delaySend) &&
              bitsOf(x.delaySendShown) == bitsOf(y.delaySendShown) && x.muted == y.muted && x.triplet == y.triplet;
          // The place goes into the failure message: a toggleStep lost on reload would read
          // "pattern 9 lane 5 bar 3 step 2".
          if (!same)
            return "pattern " + std::to_string(p) + " lane " + std::to_string(lane) + " bar " + std::to_string(bar) +
                   " step " + std::to_string(step);
        }
    }
  }
  return "";
}

// Pattern 9, pad 5, its bar 3: away from every default, so a write to the wrong place shows too.
void selectPlace(PluginInstance& instance) {
  instance.engine.sequencer.currentPattern = 9;
  instance.engine.sequencer.selectedPad = 5;
  instance.engine.patterns[9].lanes[5].currentBar = 3;
}

// The kick's first bar in pattern 9: a factory bar with hits in it.
void selectFactoryBar(PluginInstance& instance) {
  // Leaves currentPattern alone, so selectPlace must have run first to make it 9; the test does
  // that before each operation.
  instance.engine.sequencer.selectedPad = 0;
  instance.engine.patterns[9].lanes[0].currentBar = 0;
}

// Each entry starts on a fresh instance with selectPlace done. The target already exists by then,
// so entries that move the selection rely on the operations following it through that target. An
// entry must leave some pattern data different from a new instance, or the test rejects it.
const NamedOperation kOperations[] = {
    {"toggleStep", [](PluginInstance&, PatternEditTarget& t) { toggleStep(t, 2); }},
    {"accentStep", [](PluginInstance&, PatternEditTarget& t) { accentStep(t, 3, false); }},
    {"ghostStep", [](PluginInstance&, PatternEditTarget& t) { ghostStep(t, 4); }},
    {"nudgeVelocity", [](PluginInstance&, PatternEditTarget& t) { nudgeVelocity(t, 5, StepDirection::up); }},
    {"cycleRatchet", [](PluginInstance&, PatternEditTarget& t) { cycleRatchet(t, 6, StepDirection::up); }},
    {"setRatchet", [](PluginInstance&, PatternEditTarget& t) { setRatchet(t, 7, 5); }},
    {"clearStepExtras",
     [](PluginInstance&, PatternEditTarget& t) {
       randomPitchPan(t, 8);
       clearStepExtras(t, 8);
       // Clearing the extras may put the step back to its defaults; the toggle makes sure that a
       // difference is left to save.
       toggleStep(t, 8);
     }},
    {"toggleReverse", [](PluginInstance&, PatternEditTarget& t) { toggleReverse(t, 9); }},
    {"toggleTriplet", [](PluginInstance&, PatternEditTarget& t) { toggleTriplet(t, 10); }},
    {"toggleStepMute", [](PluginInstance&, PatternEditTarget& t) { toggleStepMute(t, 11); }},
    {"resetLate",
     [](PluginInstance&, PatternEditTarget& t) {
       fillBar(t);
       humaniseBar(t);
       resetLate(t, 0);
     }},
    {"randomPitchPan", [](PluginInstance&, PatternEditTarget& t) { randomPitchPan(t, 12); }},
    {"fillBar", [](PluginInstance&, PatternEditTarget& t) { fillBar(t); }},
    {"fillOffbeats", [](PluginInstance&, PatternEditTarget& t) { fillOffbeats(t); }},
    {"invertBar", [](PluginInstance&, PatternEditTarget& t) { invertBar(t); }},
    {"humaniseBar",
     [](PluginInstance&, PatternEditTarget& t) {
       fillBar(t);
       humaniseBar(t);
     }},
    {"randomBar", [](PluginInstance&, PatternEditTarget& t) { randomBar(t); }},
    {"rotateLeft",
     [](PluginInstance&, PatternEditTarget& t) {
       // In a bar of equal steps a rotation could not be seen. The toggled step 0 shows it: it
       // wraps round to the last step here, and moves to step 1 in rotateRight.
       toggleStep(t, 0);
       rotateLeft(t);
     }},
    {"rotateRight",
     [](PluginInstance&, PatternEditTarget& t) {
       toggleStep(t, 0);
       rotateRight(t);
     }},
    {"clearBar on a factory bar",
     [](PluginInstance& instance, PatternEditTarget& t) {
       // Clearing a bar that is already empty would change nothing, so this needs one with hits.
       selectFactoryBar(instance);
       clearBar(t);
     }},
    {"pasteBar into another pattern",
     [](PluginInstance& instance, PatternEditTarget& t) {
       instance.engine.sequencer.currentPattern = 0;
       instance.engine.sequencer.selectedPad = 0;
       copyBarToClipboard(t);
       // Back to pattern 9, pad 5, bar 3 between copy and paste, so the clipboard has to carry the
       // bar across both pattern and lane.
       selectPlace(instance);
       pasteBar(t);
     }},
    {"duplicateLaneBar",
     [](PluginInstance&, PatternEditTarget& t) {
       fillBar(t);
       duplicateLaneBar(t);
     }},
    {"undoStep of a factory bar",
     [](PluginInstance& instance, PatternEditTarget& t) {
       selectFactoryBar(instance);
       clearBar(t);
       toggleStep(t, 1);
       // Two edits but one undo: part of the change must remain, or the check against an untouched
       // instance fails.
       undoStep(t);
     }},
    {"duplicatePatternBar",
     [](PluginInstance& instance, PatternEditTarget& t) {
       // The pattern has a currentBar of its own, apart from the one in each lane that selectPlace
       // sets.
       instance.engine.patterns[9].currentBar = 0;
       duplicatePatternBar(t);
     }},
    {"clickBar and toggleChain",
     [](PluginInstance&, PatternEditTarget& t) {
       clickBar(t, 6, true);
       toggleChain(t);
     }},
    {"chopToPads", [](PluginInstance& instance, PatternEditTarget&) { ASSERT_TRUE(chopToPads(instance, 14)); }},
    {"undoChop",
     [](PluginInstance& instance, PatternEditTarget& t) {
       instance.engine.sequencer.currentPattern = 0;
       instance.engine.sequencer.selectedPad = 0;
       fillBar(t);  // bar 0 of pattern 0, which the chop overwrites and the undo brings back
       // A failed ASSERT returns from this lambda only; the test body still goes on to its own
       // checks.
       ASSERT_TRUE(chopToPads(instance, 14));
       ASSERT_TRUE(undoChop(instance));
     }},
};

// New hosts for each operation keep edits, clipboard and undo from one entry out of the next, and
// SCOPED_TRACE names the entry in any failure.
TEST(PatternSection, WhatEveryPatternOperationChangedComesBack) {
  for (const NamedOperation& operation : kOperations) {
    SCOPED_TRACE(operation.name);
    ChunkHost saved;
    PluginInstance& instance = saved.instance();
    selectPlace(instance);
    PatternEditTarget target = patternEditTarget(instance);
    operation.run(instance, target);
    // Guards against an empty pass: an operation that did nothing would reload perfectly and prove
    // nothing.
    ChunkHost untouched;
    ASSERT_NE(firstDifference(instance.engine, untouched.instance().engine), "") << "the operation changed nothing";

    // Into an instance whose patterns were changed elsewhere: those changes must go, too.
    ChunkHost loaded;
    PatternEditTarget other = patternEditTarget(loaded.instance());
    // No entry selects pattern 40, so these edits vanish only if loading also resets bars that the
    // chunk does not mention.
    loaded.instance().engine.sequencer.currentPattern = 40;
    fillBar(other);
    randomBar(other);
    ASSERT_EQ(loaded.setChunk(saved.getChunk()), 1);
    EXPECT_EQ(firstDifference(instance.engine, loaded.instance().engine), "");
    // Saving again must give the same text, which also covers state outside the patterns and
    // catches a reload that records more or fewer bars than the original.
    EXPECT_EQ(loaded.getChunk(), saved.getChunk());
  }
}

}  // namespace
