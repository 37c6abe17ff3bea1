// Patterns (grooves): 16 lanes of up to 8 chained bars of 16 steps.
#pragma once

#include "shared/shared_value.h"

constexpr int kPatternCount = 64;
constexpr int kLaneCount = 16;  // lane k belongs to pad k
constexpr int kBarCount = 8;
constexpr int kStepCount = 16;
constexpr float kStepOnVelocity = 0.001f;  // a step at or below this velocity is silent

// One step of one pad in one bar. The editor writes the fields while the clock reads them, each
// through its own hand-over: a cell read mid-edit is the old or the new one in each field.
struct StepCell {
  Shared<float> velocity = 0.0f;        // the step is on above 0.001; hit velocity 0..1
  Shared<int> ratchet = 1;              // hits per step; 2..8 add hits inside the step
  Shared<bool> reverse = false;
  Shared<float> cutoff = 0.0f;          // the voice multiplies its cutoff by 2^(4 x cutoff)
  Shared<float> resonance = 0.0f;       // added to the pad's resonance
  Shared<float> pitch = 0.0f;           // semitones added to the pad's pitch
  Shared<float> pan = 0.0f;             // added to the pad's pan
  Shared<float> gate = 0.8f;            // multiplier of the pad's gate time
  Shared<float> late = 0.0f;            // fraction of the step length the hit is delayed by
  Shared<float> delaySend = 0.0f;       // send level into the send delay
  Shared<float> delaySendShown = 0.0f;  // the editor's display copy of delaySend
  Shared<bool> muted = false;           // silent, keeps its data
  Shared<bool> triplet = false;         // main hit later, ratchets squeezed into 2/3 of the step
};

// Above the on threshold: the clock plays it unless muted, and the editing tools count it as sounding.
inline bool stepSounds(const StepCell& cell) { return cell.velocity.load() > kStepOnVelocity; }

struct Bar {
  StepCell steps[kStepCount];
};

struct Lane {
  Bar bars[kBarCount];
  Shared<int> currentBar = 0;  // 0..7, the bar the editor shows for this pad
  Shared<bool> chain = true;   // bar chaining; the clock reads lane 0's
  // One bit per bar whose steps may differ from the factory groove: the saved state compares and
  // restores only these, as nearly all of the 131072 cells never change. Set by writableBar.
  Shared<unsigned> touchedBars = 0;
};

// Every change to a lane's steps goes through here: marks bar 0..7 touched, then hands it out.
Bar& writableBar(Lane& lane, int bar);

struct Pattern {
  Lane lanes[kLaneCount];
  Shared<bool> barEnabled[kBarCount] = {true};  // the pattern's chain of bars
  Shared<int> currentBar = 0;                   // 0..7, the editor's bar buttons
  Shared<int> playingBar = 0;                   // 0..7, written only by the clock's bar choice
};

int countEnabledBars(const Pattern& pattern);
// Copies bar `from` of all 16 lanes over bar `to` and enables `to`; bars outside 0..7 do nothing.
void copyBar(Pattern& pattern, int from, int to);
// Every step to its reset values (every bar touched), bar 0 alone enabled; lanes keep currentBar
// and chain.
void resetPattern(Pattern& pattern);
// Resets all 64 patterns and writes the factory grooves; no bar is touched afterwards.
void fillFactoryGrooves(Pattern (&patterns)[kPatternCount]);
