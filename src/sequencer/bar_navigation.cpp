// Bar navigation and chaining, the groove choice and the editor's transport. None takes an undo entry.
#include "sequencer/pattern_editing.h"

namespace {

bool isBar(int bar) { return bar >= 0 && bar < kBarCount; }

// The selected lane's bar and the pattern's bar buttons move together.
void showLaneBar(PatternEditTarget& target, int bar) {
  editedLane(target).currentBar.store(bar);
  editedPattern(target).currentBar.store(bar);
  markSessionChanged(target);
}

// The pattern's bar and every lane's.
void makeCurrent(Pattern& pattern, int bar) {
  pattern.currentBar.store(bar);
  for (Lane& lane : pattern.lanes) lane.currentBar.store(bar);
}

void setChain(Pattern& pattern, bool chain) {
  for (Lane& lane : pattern.lanes) lane.chain.store(chain);
}

int firstEnabledBar(const Pattern& pattern) {
  for (int bar = 0; bar < kBarCount; ++bar)
    if (pattern.barEnabled[bar].load()) return bar;
  return 0;
}

// Whether the click changed anything.
bool applyBarClick(Pattern& pattern, int bar, bool ctrl) {
  const bool enabled = pattern.barEnabled[bar].load();
  const bool othersEnabled = countEnabledBars(pattern) > 1;
  if (ctrl) {
    if (enabled && !othersEnabled) return false;
    pattern.barEnabled[bar].store(!enabled);
    return true;
  }
  if (!enabled || bar != pattern.currentBar.load()) {
    pattern.barEnabled[bar].store(true);
    makeCurrent(pattern, bar);
    return true;
  }
  if (!othersEnabled) return false;
  pattern.barEnabled[bar].store(false);
  makeCurrent(pattern, firstEnabledBar(pattern));
  return true;
}

}  // namespace

void previousBar(PatternEditTarget& target) {
  showLaneBar(target, (editedBarIndex(target) + kBarCount - 1) % kBarCount);
}

void nextBar(PatternEditTarget& target) { showLaneBar(target, (editedBarIndex(target) + 1) % kBarCount); }

void firstBar(PatternEditTarget& target) { showLaneBar(target, 0); }

void clickBar(PatternEditTarget& target, int bar, bool ctrl) {
  if (!isBar(bar)) return;
  Pattern& pattern = editedPattern(target);
  if (!applyBarClick(pattern, bar, ctrl)) return;
  if (countEnabledBars(pattern) > 1) setChain(pattern, true);
  markSessionChanged(target);
}

void duplicatePatternBar(PatternEditTarget& target) {
  Pattern& pattern = editedPattern(target);
  const int from = pattern.currentBar.load();
  if (!isBar(from)) return;
  const int to = (from + 1) % kBarCount;
  copyBar(pattern, from, to);
  makeCurrent(pattern, to);
  setChain(pattern, true);
  markSessionChanged(target);
}

// The clock reads lane 0's flag; all 16 always agree.
void toggleChain(PatternEditTarget& target) {
  setChain(editedPattern(target), !editedLane(target).chain.load());
  markSessionChanged(target);
}

void alignLanes(PatternEditTarget& target) {
  Pattern& pattern = editedPattern(target);
  makeCurrent(pattern, pattern.currentBar.load());
  markSessionChanged(target);
}

void toggleRandomBars(PatternEditTarget& target) {
  target.sequencer.randomBars.store(!target.sequencer.randomBars.load());
  markSessionChanged(target);
}

void selectPattern(PatternEditTarget& target, int pattern) {
  if (pattern < 0 || pattern >= kPatternCount) return;
  target.sequencer.currentPattern.store(pattern);
  markSessionChanged(target);
}

void play(PatternEditTarget& target) {
  target.sequencer.internalPlaying.store(true);
  markSessionChanged(target);
}

// The clock's position is the audio thread's: a press asks it to go back to step 0 at its next
// block, and the editor shows step 0 at once.
void stop(PatternEditTarget& target) {
  SequencerState& sequencer = target.sequencer;
  sequencer.internalPlaying.store(false);
  sequencer.stopPresses.store(sequencer.stopPresses.load() + 1);
  sequencer.shownStep.store(0);
  markSessionChanged(target);
}

void togglePlay(PatternEditTarget& target) {
  target.sequencer.internalPlaying.store(!target.sequencer.internalPlaying.load());
  markSessionChanged(target);
}
