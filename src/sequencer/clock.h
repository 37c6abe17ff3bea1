// The sequencer clock: host or internal transport, swung steps, step triggers.
#pragma once

#include <cstdint>

#include "kits/white_noise.h"
#include "sequencer/pattern.h"
#include "sequencer/step_division.h"
#include "shared/shared_value.h"

constexpr double kFallbackTempo = 120.0;  // outside (20, 999) BPM or no time information
constexpr std::uint32_t kShortestSwungStep = 10;  // samples; shorter swung steps run unswung
constexpr float kStepOnVelocity = 0.001f;         // a step at or below this is silent
constexpr float kDefaultSwing = 0.54f;            // the Swing parameter's default

// What plays and where the clock stands. The editor and the parameters write the Shared
// fields; the rest belongs to the audio thread.
struct SequencerState {
  Shared<int> currentPattern = 0;   // 0..63, the pattern that plays and is edited
  Shared<int> selectedPad = 0;      // 0..15, the lane of the single-pad editing operations
  Shared<bool> randomBars = false;  // "RANDOM": the next bar is drawn, not the next in the chain
  Shared<float> swingAmount = kDefaultSwing;  // Swing, 0..1
  StepDivision division;            // also note repeat's
  Shared<bool> followSongPosition = true;  // derive the step from the host's song position when it gives one

  int playStep = 0;               // 0..15
  std::uint32_t stepCounter = 0;  // samples since the current step began; note repeat's phase
  Shared<int> shownStep = 0;      // the editor's copies
  Shared<int> shownBar = 0;

  // Set at each block start.
  bool transportRuns = false;
  double baseStepLength = 0.0;            // unswung, samples
  float swing = 0.0f;                     // 0..1
  std::uint32_t currentStepLength = 0;    // swung length of playStep, samples
  std::uint32_t nextRatchetAt = 0;        // counter of the next ratchet check; 0 = none in this step
};

// A hit the clock asks for. The caller strikes it unless the pad is muted or soloed out.
struct StepHit {
  int pad = 0;
  StepCell cell;  // a copy, so a step edited while it fires plays consistent values
  float velocity = 0.0f;
  float late = 0.0f;  // fraction of a step
};

// One sample fires at most one step of every lane, or one ratchet hit of every lane.
struct StepHits {
  int count = 0;
  StepHit hits[kLaneCount];
};

// What the clock plays from: the instance's patterns and its random stream.
struct ClockSources {
  Pattern (&patterns)[kPatternCount];
  RandomStream& random;
};

// Once per block; transportRuns = host playing or internal play. The host's
// position is not used: the clock runs free from the transport start.
void clockBlockStart(SequencerState& state, const ClockSources& sources, bool transportRuns, double tempo,
                     float sampleRate);
// Once per sample while the transport runs; `hits` is emptied first.
void clockSample(SequencerState& state, const ClockSources& sources, StepHits& hits);
// Back to the start of the bar (transport stopped, or creation).
void resetClockPosition(SequencerState& state);
// The host's tempo, or kFallbackTempo outside (20, 999) BPM or when it is no number.
double tempoOrFallback(double tempo);
// Swung length of step `step` in samples for the block's base length and swing.
std::uint32_t swungStepLength(const SequencerState& state, int step);
