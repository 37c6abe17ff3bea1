// Patterns (grooves): 16 lanes of up to 8 chained bars of 16 steps.
#pragma once

struct PluginInstance;

constexpr int kPatternCount = 64;
constexpr int kLaneCount = 16;  // lane k belongs to pad k
constexpr int kBarCount = 8;
constexpr int kStepCount = 16;

// One step of one pad in one bar. Every field is a single aligned 8- or 32-bit
// value: the editor writes them while the clock reads them, without a lock.
struct StepCell {
  float velocity = 0.0f;        // the step is on above 0.001; hit velocity 0..1
  int ratchet = 1;              // hits per step; 2..8 add hits inside the step
  bool reverse = false;
  float cutoff = 0.0f;          // the voice multiplies its cutoff by 2^(4 x cutoff)
  float resonance = 0.0f;       // added to the pad's resonance
  float pitch = 0.0f;           // semitones added to the pad's pitch
  float pan = 0.0f;             // added to the pad's pan
  float gate = 0.8f;            // multiplier of the pad's gate time
  float late = 0.0f;            // fraction of the step length the hit is delayed by
  float delaySend = 0.0f;       // send level into the send delay
  float delaySendShown = 0.0f;  // the editor's display copy of delaySend
  bool muted = false;           // silent, keeps its data
  bool triplet = false;         // main hit later, ratchets squeezed into 2/3 of the step
};

struct Bar {
  StepCell steps[kStepCount];
};

struct Lane {
  Bar bars[kBarCount];
  int currentBar = 0;  // 0..7, the bar the editor shows for this pad
  bool chain = true;   // bar chaining; the clock reads lane 0's
};

struct Pattern {
  Lane lanes[kLaneCount];
  bool barEnabled[kBarCount] = {true};  // the pattern's chain of bars
  int currentBar = 0;                   // 0..7, the editor's bar buttons
  int playingBar = 0;                   // 0..7, written only by the clock's bar choice
};

int countEnabledBars(const Pattern& pattern);
// Copies bar `from` of all 16 lanes over bar `to` and enables `to`; bars outside 0..7 do nothing.
void copyBar(Pattern& pattern, int from, int to);
// Every step to its reset values, bar 0 alone enabled; lanes keep currentBar and chain.
void resetPattern(Pattern& pattern);
// Resets all 64 patterns and writes the factory grooves.
void fillFactoryGrooves(PluginInstance& instance);
