// Bar tools: each changes the 16 steps of the edited bar after an undo entry.
#include <algorithm>

#include "sequencer/pattern_editing.h"

namespace {

constexpr float kFillBeatVelocity = 0.9f;  // on the quarters
constexpr float kFillVelocity = 0.7f;      // between them, and on the offbeats
constexpr float kInvertedVelocity = 0.75f;
constexpr float kHumaniseDepth = 0.12f;
constexpr float kHumaniseFloor = 0.1f;

template <typename Change>
void editBar(PatternEditTarget& target, Change change) {
  pushStepUndo(target);
  change(editedBar(target).steps);
  markSessionChanged(target);
}

int soundingSteps(const StepCell (&steps)[kStepCount]) {
  return static_cast<int>(std::count_if(steps, steps + kStepCount, stepSounds));
}

// Quarters, eighths or every step; the rest silent.
void fillEvery(StepCell (&steps)[kStepCount], int period) {
  for (int step = 0; step < kStepCount; ++step) {
    StepCell& cell = steps[step];
    if (step % period != 0) {
      cell.velocity.store(0.0f);
      continue;
    }
    cell.velocity.store(step % 4 == 0 ? kFillBeatVelocity : kFillVelocity);
    cell.muted.store(false);
  }
}

// Chance in percent that randomBar sets a step: beats, then the other even steps, then the odd ones.
int randomBarChance(int step) { return step % 4 == 0 ? 70 : step % 2 == 0 ? 40 : 18; }

}  // namespace

// Pressed again and again on an empty bar: quarters, eighths, every step, quarters again.
void fillBar(PatternEditTarget& target) {
  editBar(target, [](StepCell (&steps)[kStepCount]) {
    const int sounding = soundingSteps(steps);
    fillEvery(steps, sounding == 4 ? 2 : sounding == 8 ? 1 : 4);
  });
}

void fillOffbeats(PatternEditTarget& target) {
  editBar(target, [](StepCell (&steps)[kStepCount]) {
    for (int step = 0; step < kStepCount; ++step) {
      const bool offbeat = step % 4 == 2;
      steps[step].velocity.store(offbeat ? kFillVelocity : 0.0f);
      if (offbeat) steps[step].muted.store(false);
    }
  });
}

void invertBar(PatternEditTarget& target) {
  editBar(target, [](StepCell (&steps)[kStepCount]) {
    for (StepCell& cell : steps) cell.velocity.store(stepSounds(cell) ? 0.0f : kInvertedVelocity);
  });
}

void humaniseBar(PatternEditTarget& target) {
  editBar(target, [&target](StepCell (&steps)[kStepCount]) {
    for (StepCell& cell : steps) {
      if (!stepSounds(cell)) continue;
      const float offset = (static_cast<float>(nextRandom(target.random) % 2001) / 1000.0f - 1.0f) * kHumaniseDepth;
      cell.velocity.store(std::max(kHumaniseFloor, std::min(1.0f, cell.velocity.load() + offset)));
    }
  });
}

void randomBar(PatternEditTarget& target) {
  editBar(target, [&target](StepCell (&steps)[kStepCount]) {
    for (int step = 0; step < kStepCount; ++step) {
      StepCell& cell = steps[step];
      const bool hit = nextRandom(target.random) % 100 < randomBarChance(step);
      cell.velocity.store(hit ? static_cast<float>(nextRandom(target.random) % 46) / 100.0f + 0.55f : 0.0f);
      cell.ratchet.store(1);
      cell.muted.store(false);
    }
  });
}

// Step s takes the cell that stood `shift` places further on, wrapping round the bar.
void rotateBy(PatternEditTarget& target, int shift) {
  editBar(target, [shift](StepCell (&steps)[kStepCount]) {
    Bar old;
    std::copy(steps, steps + kStepCount, old.steps);
    for (int step = 0; step < kStepCount; ++step) steps[step] = old.steps[(step + shift) % kStepCount];
  });
}

void rotateLeft(PatternEditTarget& target) { rotateBy(target, 1); }

void rotateRight(PatternEditTarget& target) { rotateBy(target, kStepCount - 1); }

void clearBar(PatternEditTarget& target) {
  editBar(target, [](StepCell (&steps)[kStepCount]) {
    for (StepCell& cell : steps) {
      cell.velocity.store(0.0f);
      cell.ratchet.store(1);
      cell.reverse.store(false);
      cell.triplet.store(false);
    }
  });
}
