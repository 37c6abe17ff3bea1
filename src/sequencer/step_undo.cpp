// The edited lane, the step undo stack and the clipboard.
#include <algorithm>

#include "sequencer/pattern_editing.h"

namespace {

// The editor and the host's parameters write the selection; never index outside it.
int clampedIndex(const Shared<int>& index, int count) { return std::clamp(index.load(), 0, count - 1); }

// Entries 0 to stepUndoCount - 1 are valid, newest last. Each records its own pattern, pad and
// bar, so an undo reaches the right cells after the selection has moved.
void takeUndoEntry(PatternEditTarget& target, int pattern, int pad, int bar) {
  PatternEditing& editing = target.editing;
  if (editing.stepUndoCount == kStepUndoDepth) {
    // A full stack drops its oldest entry: the others shift down one slot, which frees the last
    // for the new one.
    std::move(editing.stepUndoStack + 1, editing.stepUndoStack + kStepUndoDepth, editing.stepUndoStack);
    --editing.stepUndoCount;
  }
  StepUndoEntry& entry = editing.stepUndoStack[editing.stepUndoCount++];
  entry.pattern = pattern;
  entry.pad = pad;
  entry.bar = bar;
  entry.cells = target.patterns[pattern].lanes[pad].bars[bar];
}

}  // namespace

Pattern& editedPattern(const PatternEditTarget& target) {
  return target.patterns[clampedIndex(target.sequencer.currentPattern, kPatternCount)];
}

Lane& editedLane(const PatternEditTarget& target) {
  return editedPattern(target).lanes[clampedIndex(target.sequencer.selectedPad, kLaneCount)];
}

// The bar comes from the lane's own currentBar, not the pattern's.
int editedBarIndex(const PatternEditTarget& target) { return clampedIndex(editedLane(target).currentBar, kBarCount); }

Bar& editedBar(const PatternEditTarget& target) { return writableBar(editedLane(target), editedBarIndex(target)); }

void markSessionChanged(PatternEditTarget& target) { target.sessionChanged.store(true); }

// Call it before changing the edited bar, since it stores the cells as they are now.
void pushStepUndo(PatternEditTarget& target) {
  takeUndoEntry(target, clampedIndex(target.sequencer.currentPattern, kPatternCount),
                clampedIndex(target.sequencer.selectedPad, kLaneCount), editedBarIndex(target));
}

void undoStep(PatternEditTarget& target) {
  PatternEditing& editing = target.editing;
  if (editing.stepUndoCount == 0) return;
  // Popping only lowers the count, so the slot stays readable until the next push. The undone
  // state is not saved, and the selection does not follow the restored bar.
  const StepUndoEntry& entry = editing.stepUndoStack[--editing.stepUndoCount];
  writableBar(target.patterns[entry.pattern].lanes[entry.pad], entry.bar) = entry.cells;
  markSessionChanged(target);
}

// Takes no undo entry, as no bar changes.
void copyBarToClipboard(PatternEditTarget& target) {
  target.editing.clipboard = editedLane(target).bars[editedBarIndex(target)];
  target.editing.clipboardFull = true;
  markSessionChanged(target);
}

// An undo entry first, so that undoing right after a paste takes the paste back.
void pasteBar(PatternEditTarget& target) {
  if (!target.editing.clipboardFull) return;
  pushStepUndo(target);
  editedBar(target) = target.editing.clipboard;
  markSessionChanged(target);
}

// The undo entry is the overwritten bar's, so undoing brings it back.
void duplicateLaneBar(PatternEditTarget& target) {
  const int pattern = clampedIndex(target.sequencer.currentPattern, kPatternCount);
  const int pad = clampedIndex(target.sequencer.selectedPad, kLaneCount);
  const int from = editedBarIndex(target);
  // The last bar wraps round to bar 0.
  const int to = (from + 1) % kBarCount;
  // pushStepUndo would not do here: it stores the selected bar, which is the source, not the one
  // about to be overwritten.
  takeUndoEntry(target, pattern, pad, to);
  Lane& lane = editedLane(target);
  writableBar(lane, to) = lane.bars[from];
  // The lane and the pattern both move to the copy, so the next edit lands there. Undoing restores
  // the cells but leaves both on that bar.
  lane.currentBar.store(to);
  editedPattern(target).currentBar.store(to);
  markSessionChanged(target);
}
