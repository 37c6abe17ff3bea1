#include "sequencer/pattern.h"

namespace {

bool isBarIndex(int bar) { return bar >= 0 && bar < kBarCount; }

}  // namespace

int countEnabledBars(const Pattern& pattern) {
  int count = 0;
  for (bool enabled : pattern.barEnabled)
    if (enabled) ++count;
  return count;
}

void copyBar(Pattern& pattern, int from, int to) {
  if (!isBarIndex(from) || !isBarIndex(to)) return;
  for (Lane& lane : pattern.lanes) lane.bars[to] = lane.bars[from];
  pattern.barEnabled[to] = true;
}

void resetPattern(Pattern& pattern) {
  for (Lane& lane : pattern.lanes)
    for (Bar& bar : lane.bars)
      for (StepCell& cell : bar.steps) cell = StepCell{};
  for (int bar = 0; bar < kBarCount; ++bar) pattern.barEnabled[bar] = bar == 0;
  pattern.currentBar = 0;
  pattern.playingBar = 0;
}
