// Step commands: each changes one step of the edited bar after an undo entry.
#include <algorithm>
#include <iterator>

#include "sequencer/pattern_editing.h"

namespace {

constexpr float kToggledOnVelocity = 0.8f;
constexpr float kAccentVelocity = 1.0f;
constexpr float kAccentFrom = 0.95f;  // above this an accent steps down again
constexpr float kAccentDownByKey = 0.7f;
constexpr float kAccentDownByClick = 0.72f;
constexpr float kGhostVelocity = 0.35f;
constexpr float kVelocityNudge = 0.1f;
constexpr float kQuietBelow = 0.05f;      // a step this quiet is woken by ratchets, triplets and random pitch
constexpr float kWokenVelocity = 0.85f;
constexpr int kRatchetChoices[] = {1, 2, 3, 4, 8};
constexpr int kMaxRatchet = 8;

// Every command here goes through this function. A step out of range returns before the undo entry
// is taken, so it costs no undo slot and leaves the session unmarked. The entry must come before
// the change because it copies the bar as it stands. It is taken even when the change has no
// effect, such as nudging up from 1.0.
template <typename Change>
void editStep(PatternEditTarget& target, int step, Change change) {
  if (step < 0 || step >= kStepCount) return;
  pushStepUndo(target);
  change(editedBar(target).steps[step]);
  markSessionChanged(target);
}

// A step at 0.05 or louder keeps both its velocity and its mute, so a loud muted step stays muted
// unless the caller clears the mute itself.
void wake(StepCell& cell) {
  if (cell.velocity.load() >= kQuietBelow) return;
  cell.velocity.store(kWokenVelocity);
  cell.muted.store(false);
}

void setVelocityUnmuted(StepCell& cell, float velocity) {
  cell.velocity.store(velocity);
  cell.muted.store(false);
}

// A ratchet not among the choices counts as 1.
int ratchetChoiceIndex(int ratchet) {
  const int* found = std::find(std::begin(kRatchetChoices), std::end(kRatchetChoices), ratchet);
  return found == std::end(kRatchetChoices) ? 0 : static_cast<int>(found - std::begin(kRatchetChoices));
}

}  // namespace

// Switching off writes velocity 0 and leaves the mute flag alone. The old velocity is not kept, so
// switching on again gives 0.8 whatever the step had before.
void toggleStep(PatternEditTarget& target, int step) {
  editStep(target, step, [](StepCell& cell) {
    if (stepSounds(cell))
      cell.velocity.store(0.0f);
    else
      setVelocityUnmuted(cell, kToggledOnVelocity);
  });
}

// Both lower velocities lie below kAccentFrom, so repeated calls alternate: 0.8 goes to 1.0, then
// to 0.7 by key or 0.72 by click, then back to 1.0.
void accentStep(PatternEditTarget& target, int step, bool byClick) {
  editStep(target, step, [byClick](StepCell& cell) {
    const float down = byClick ? kAccentDownByClick : kAccentDownByKey;
    setVelocityUnmuted(cell, cell.velocity.load() > kAccentFrom ? down : kAccentVelocity);
  });
}

void ghostStep(PatternEditTarget& target, int step) {
  editStep(target, step, [](StepCell& cell) { setVelocityUnmuted(cell, kGhostVelocity); });
}

void nudgeVelocity(PatternEditTarget& target, int step, StepDirection direction) {
  const float nudge = direction == StepDirection::up ? kVelocityNudge : -kVelocityNudge;
  editStep(target, step,
           [nudge](StepCell& cell) { cell.velocity.store(std::clamp(cell.velocity.load() + nudge, 0.0f, 1.0f)); });
}

void cycleRatchet(PatternEditTarget& target, int step, StepDirection direction) {
  editStep(target, step, [direction](StepCell& cell) {
    const int last = static_cast<int>(std::size(kRatchetChoices)) - 1;
    // Moves by place in the table, not by value: 4 goes up to 8, and the clamp holds 8 there. A
    // ratchet of 6 counts as index 0, so up gives 2 and down gives 1.
    const int index = ratchetChoiceIndex(cell.ratchet.load()) + (direction == StepDirection::up ? 1 : -1);
    cell.ratchet.store(kRatchetChoices[std::clamp(index, 0, last)]);
    if (direction == StepDirection::up && !stepSounds(cell)) cell.velocity.store(kToggledOnVelocity);
  });
}

// Takes any ratchet from 1 to 8, including 5, 6 and 7, which cycleRatchet never picks. Others are
// dropped before an undo entry is taken.
void setRatchet(PatternEditTarget& target, int step, int ratchet) {
  if (ratchet < 1 || ratchet > kMaxRatchet) return;
  editStep(target, step, [ratchet](StepCell& cell) {
    cell.ratchet.store(ratchet);
    wake(cell);
    // Needed after wake, which leaves the mute of a step that is already loud enough.
    cell.muted.store(false);
  });
}

void clearStepExtras(PatternEditTarget& target, int step) {
  editStep(target, step, [](StepCell& cell) {
    cell.ratchet.store(1);
    cell.reverse.store(false);
    cell.muted.store(false);
    cell.triplet.store(false);
    cell.late.store(0.0f);
  });
}

void toggleReverse(PatternEditTarget& target, int step) {
  editStep(target, step, [](StepCell& cell) { cell.reverse.store(!cell.reverse.load()); });
}

// Only switching on wakes the step; switching off leaves velocity and mute as they are.
void toggleTriplet(PatternEditTarget& target, int step) {
  editStep(target, step, [](StepCell& cell) {
    const bool on = !cell.triplet.load();
    cell.triplet.store(on);
    if (on) wake(cell);
  });
}

void toggleStepMute(PatternEditTarget& target, int step) {
  editStep(target, step, [](StepCell& cell) { cell.muted.store(!cell.muted.load()); });
}

void resetLate(PatternEditTarget& target, int step) {
  editStep(target, step, [](StepCell& cell) {
    cell.late.store(0.0f);
    cell.triplet.store(false);
  });
}

void randomPitchPan(PatternEditTarget& target, int step) {
  editStep(target, step, [&target](StepCell& cell) {
    cell.pitch.store(static_cast<float>(nextRandom(target.random) % 13 - 6));
    cell.pan.store(static_cast<float>(nextRandom(target.random) % 71 - 35) * 0.01f);
    wake(cell);
  });
}
