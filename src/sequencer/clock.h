// The sequencer clock: host or internal transport, swung steps, step triggers.
#pragma once

#include <cstdint>

#include "sequencer/step_division.h"

struct PluginInstance;

constexpr double kFallbackTempo = 120.0;  // outside (20, 999) BPM or no time information
constexpr std::uint32_t kShortestSwungStep = 10;  // samples; shorter swung steps run unswung

// What plays and where the clock stands. The editor writes currentPattern,
// selectedPad, randomBars and division and reads shownStep and shownBar; each is
// a single aligned field shared without a lock.
struct SequencerState {
  int currentPattern = 0;  // 0..63, the pattern that plays and is edited
  int selectedPad = 0;     // 0..15, the lane of the single-pad editing operations
  bool randomBars = false; // "RANDOM": the next bar is drawn, not the next in the chain
  StepDivision division;   // also note repeat's

  int playStep = 0;               // 0..15
  std::uint32_t stepCounter = 0;  // samples since the current step began; note repeat's phase
  int shownStep = 0;              // editor copies
  int shownBar = 0;

  // Set at each block start.
  bool transportRuns = false;
  double baseStepLength = 0.0;            // unswung, samples
  float swing = 0.0f;                     // 0..1
  std::uint32_t currentStepLength = 0;    // swung length of playStep, samples
  std::uint32_t nextRatchetAt = 0;        // counter of the next ratchet check; 0 = none in this step
};

// Once per block; transportRuns = host playing or internal play. The host's
// position is not used: the clock runs free from the transport start.
void clockBlockStart(PluginInstance& instance, bool transportRuns, double ppqPosition, double tempo);
// Once per sample while the transport runs.
void clockSample(PluginInstance& instance);
// Back to the start of the bar (transport stopped, or creation).
void resetClockPosition(SequencerState& state);
// The host's tempo, or kFallbackTempo outside (20, 999) BPM or when it is no number.
double tempoOrFallback(double tempo);
// Swung length of step `step` in samples for the block's base length and swing.
std::uint32_t swungStepLength(const SequencerState& state, int step);
