// The sequencer clock: host or internal transport, swung steps on the host's grid, step triggers.
#pragma once

#include <cstdint>

#include "kits/white_noise.h"
#include "sequencer/pattern.h"
#include "sequencer/step_division.h"
#include "sequencer/step_grid.h"
#include "shared/shared_value.h"

constexpr double kFallbackTempo = 120.0;  // outside (20, 999) BPM or no time information
constexpr float kDefaultSwing = 0.54f;    // the Swing parameter's default

// What plays and where the clock stands. The editor and the parameters write the Shared
// fields; the rest belongs to the audio thread.
struct SequencerState {
  Shared<int> currentPattern = 0;   // 0..63, the pattern that plays and is edited
  Shared<int> selectedPad = 0;      // 0..15, the lane of the single-pad editing operations
  Shared<bool> randomBars = false;  // "RANDOM": the next bar is drawn, not the next in the chain
  Shared<float> swingAmount = kDefaultSwing;  // Swing, 0..1
  StepDivision division;            // also note repeat's
  Shared<bool> internalPlaying = false;     // the editor's own transport ("PLAY")
  Shared<bool> followSongPosition = true;   // while the host plays, its song position names step and bar
  Shared<std::uint32_t> stopPresses = 0;    // "STOP" presses; each takes the clock back to step 0

  int playStep = 0;               // 0..15
  std::uint32_t stepCounter = 0;  // samples since the current step's first sample; note repeat's phase
  bool stepDue = true;            // the current step fires on the next sample
  double stepStartOffset = 0.0;   // the step's exact start minus its first sample, samples
  std::int64_t songStep = 0;      // steps since the song's start (host position) or the transport's
  std::int64_t lastFiredStep = -1;  // songStep of the last step fired
  std::uint32_t stopPressesSeen = 0;
  Shared<int> shownStep = 0;      // the editor's copies
  Shared<int> shownBar = 0;

  // Set at each block start.
  bool transportRuns = false;
  bool following = false;          // steps come from the host's song position in this block
  double nextBlockPosition = 0.0;  // quarter notes where a contiguous next block starts
  double baseStepLength = 0.0;     // unswung, samples
  float swing = 0.0f;              // 0..1
  StepGrid grid;
  std::uint32_t currentStepLength = 0;  // whole samples of playStep from its first sample
  std::uint32_t nextRatchetAt = 0;      // counter of the next ratchet check; 0 = none in this step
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
  SharedRandomStream& random;
};

// What the host says about a block, as far as the clock is concerned.
struct ClockBlock {
  bool hostPlaying = false;
  double tempo = 0.0;           // BPM as the host gave it
  float sampleRate = 44100.0f;  // the working rate
  int frames = 0;
  bool positionValid = false;   // the host gave its song position
  double position = 0.0;        // quarter notes at the block's first sample
};

// Once per block. The transport runs when the host plays or the editor's PLAY is on. While the
// host plays and gives its position, and followSongPosition is set, step, bar and counter follow
// that position; otherwise the clock runs free from the transport's start.
void clockBlockStart(SequencerState& state, const ClockSources& sources, const ClockBlock& block);
// Once per sample while the transport runs; `hits` is emptied first.
void clockSample(SequencerState& state, const ClockSources& sources, StepHits& hits);
// Back to step 0 of the bar, due to fire (transport stopped, "STOP", or creation).
void resetClockPosition(SequencerState& state);
// The host's tempo, or kFallbackTempo outside (20, 999) BPM or when it is no number.
double tempoOrFallback(double tempo);
// Samples since the last point of the unswung grid inside the current step: its first sample, then
// the samples nearest each further base length after its exact start. Note repeat strikes at 0.
std::uint32_t samplesSinceBasePoint(const SequencerState& state);
