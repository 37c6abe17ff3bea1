/*
 * Counts, copies and resets the bars of a pattern. Copying and resetting both take their
 * destination from writableBar, so a bar's touched bit is set before its steps are overwritten.
 */
#include "sequencer/pattern.h"

namespace {

bool isBarIndex(int bar) { return bar >= 0 && bar < kBarCount; }

}  // namespace

int countEnabledBars(const Pattern& pattern) {
  int count = 0;
  for (const Shared<bool>& enabled : pattern.barEnabled)
    if (enabled.load()) ++count;
  return count;
}

Bar& writableBar(Lane& lane, int bar) {
  lane.touchedBars.store(lane.touchedBars.load() | 1u << bar);
  return lane.bars[bar];
}

void copyBar(Pattern& pattern, int from, int to) {
  // Checked before any lane is written, because writableBar shifts and indexes by the bar number
  // unchecked.
  if (!isBarIndex(from) || !isBarIndex(to)) return;
  for (Lane& lane : pattern.lanes) writableBar(lane, to) = lane.bars[from];
  pattern.barEnabled[to].store(true);
}

void resetPattern(Pattern& pattern) {
  for (Lane& lane : pattern.lanes)
    for (int bar = 0; bar < kBarCount; ++bar)
      for (StepCell& cell : writableBar(lane, bar).steps) cell = StepCell{};
  for (int bar = 0; bar < kBarCount; ++bar) pattern.barEnabled[bar].store(bar == 0);
  pattern.currentBar.store(0);
  pattern.playingBar.store(0);
}
