// The editing operations on the patterns: step commands, bar tools, bar navigation and chaining,
// the step undo stack and the clipboard, and the transport switches. They run on the editor thread
// while the clock may be playing the bar they change; every write goes field by field through the
// cells' hand-overs, so a step the clock reads mid-edit has each field either old or new.
#pragma once

#include "kits/white_noise.h"
#include "sequencer/clock.h"
#include "sequencer/pattern.h"
#include "shared/shared_value.h"

constexpr int kStepUndoDepth = 8;

struct StepUndoEntry {
  int pattern = 0;
  int pad = 0;
  int bar = 0;
  Bar cells;  // the lane's bar before the change
};

// The editor's own records; neither the clock nor the saved state reads them.
struct PatternEditing {
  StepUndoEntry stepUndoStack[kStepUndoDepth];  // oldest first
  int stepUndoCount = 0;                        // 0..8
  Bar clipboard;
  bool clipboardFull = false;
};

// What the operations work on: the instance's patterns and sequencer, its random stream, the
// editor's records, and the flag the crash vault's timer reads to know the session changed.
struct PatternEditTarget {
  Pattern (&patterns)[kPatternCount];
  SequencerState& sequencer;
  SharedRandomStream& random;
  PatternEditing& editing;
  Shared<bool>& sessionChanged;
};

enum class StepDirection { down, up };

// The edited lane is lane selectedPad of currentPattern, the edited bar that lane's currentBar.
Pattern& editedPattern(const PatternEditTarget& target);
Lane& editedLane(const PatternEditTarget& target);
int editedBarIndex(const PatternEditTarget& target);
// The edited bar to change: marked touched (see writableBar).
Bar& editedBar(const PatternEditTarget& target);
// Every operation that changes something says so here.
void markSessionChanged(PatternEditTarget& target);

// Undo entries are taken before a change, so undoStep restores the bar as it was even after the
// selection moved. The ninth entry drops the oldest.
void pushStepUndo(PatternEditTarget& target);
void undoStep(PatternEditTarget& target);

// Step commands on step 0..15 of the edited bar, each after an undo entry; another step does nothing.
void toggleStep(PatternEditTarget& target, int step);
// Accent by key: 0.7 from above 0.95, else 1.0; by a click with the accent key held, 0.72 or 1.0.
void accentStep(PatternEditTarget& target, int step, bool byClick);
void ghostStep(PatternEditTarget& target, int step);
void nudgeVelocity(PatternEditTarget& target, int step, StepDirection direction);
void cycleRatchet(PatternEditTarget& target, int step, StepDirection direction);
// ratchet 1..8; any other does nothing.
void setRatchet(PatternEditTarget& target, int step, int ratchet);
void clearStepExtras(PatternEditTarget& target, int step);
void toggleReverse(PatternEditTarget& target, int step);
void toggleTriplet(PatternEditTarget& target, int step);
void toggleStepMute(PatternEditTarget& target, int step);
void resetLate(PatternEditTarget& target, int step);
void randomPitchPan(PatternEditTarget& target, int step);

// Bar tools on the edited bar; all but the clipboard copy take an undo entry first.
void fillBar(PatternEditTarget& target);
void fillOffbeats(PatternEditTarget& target);
void invertBar(PatternEditTarget& target);
void humaniseBar(PatternEditTarget& target);
void randomBar(PatternEditTarget& target);
void rotateLeft(PatternEditTarget& target);
void rotateRight(PatternEditTarget& target);
void clearBar(PatternEditTarget& target);
void copyBarToClipboard(PatternEditTarget& target);
// Nothing while the clipboard is empty.
void pasteBar(PatternEditTarget& target);
// The edited bar over the lane's next bar (7 wraps to 0), which becomes the edited bar;
// the undo entry is the overwritten bar's.
void duplicateLaneBar(PatternEditTarget& target);

// Bar navigation and chaining on the current pattern.
void previousBar(PatternEditTarget& target);
void nextBar(PatternEditTarget& target);
void firstBar(PatternEditTarget& target);
// A bar button: ctrl toggles bar 0..7 in the chain, a plain click enables or selects it, or
// disables it when it is already selected; the last enabled bar always stays.
void clickBar(PatternEditTarget& target, int bar, bool ctrl);
void duplicatePatternBar(PatternEditTarget& target);
void toggleChain(PatternEditTarget& target);
void alignLanes(PatternEditTarget& target);
void toggleRandomBars(PatternEditTarget& target);
// Groove 0..63; any other does nothing.
void selectPattern(PatternEditTarget& target, int pattern);

// The editor's own transport. stop also takes the clock back to step 0 at its next block.
void play(PatternEditTarget& target);
void stop(PatternEditTarget& target);
void togglePlay(PatternEditTarget& target);
