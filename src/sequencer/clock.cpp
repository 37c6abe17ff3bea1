#include "sequencer/clock.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr float kSwingShapingFrom = 0.05f;
constexpr float kTripletLate = 0.44f;  // fraction of a step the main hit of a triplet step moves by
constexpr int kMaxRatchet = 8;

float unitOrZero(float value) { return value >= 0.0f ? std::min(value, 1.0f) : 0.0f; }

bool tempoUsable(double tempo) { return tempo > 20.0 && tempo < 999.0; }

// Non-negative remainder, for song steps before the song's start (a host's pre-roll).
std::int64_t floorMod(std::int64_t value, std::int64_t divisor) { return ((value % divisor) + divisor) % divisor; }
std::int64_t floorDiv(std::int64_t value, std::int64_t divisor) { return (value - floorMod(value, divisor)) / divisor; }

Pattern& playingPattern(const SequencerState& state, const ClockSources& sources) {
  // The editor writes currentPattern; never index outside the 64 patterns.
  return sources.patterns[std::clamp(state.currentPattern.load(), 0, kPatternCount - 1)];
}

// A copy, so that a step edited while it fires plays consistent values.
StepCell playingCell(const SequencerState& state, const ClockSources& sources, int pad) {
  const Pattern& pattern = playingPattern(state, sources);
  const int bar = std::clamp(pattern.playingBar.load(), 0, kBarCount - 1);
  return pattern.lanes[pad].bars[bar].steps[state.playStep];
}

bool stepIsOn(const StepCell& cell) { return stepSounds(cell) && !cell.muted.load(); }

bool ratchetFits(int ratchet, std::uint32_t stepLength) {
  return ratchet >= 2 && ratchet <= kMaxRatchet && stepLength >= 8u * static_cast<std::uint32_t>(ratchet);
}

// Counter position of extra hit `hit` (1..ratchet-1); triplet steps squeeze them into 2/3 of the step.
std::uint32_t ratchetPosition(int ratchet, bool triplet, std::uint32_t stepLength, int hit) {
  const std::uint64_t hits = static_cast<std::uint64_t>(ratchet);
  const std::uint64_t span = static_cast<std::uint64_t>(hit) * stepLength;
  return static_cast<std::uint32_t>(triplet ? span * 2 / (3 * hits) : span / hits);
}

// The first ratchet position after `counter` of any lane. Pad flags and the step's
// on/muted state are checked when it comes, so only ratchet or length edits wait for the next step.
std::uint32_t nextRatchetAfter(const SequencerState& state, const ClockSources& sources, std::uint32_t counter) {
  const std::uint32_t length = state.currentStepLength;
  std::uint32_t next = 0;
  for (int pad = 0; pad < kLaneCount; ++pad) {
    const StepCell cell = playingCell(state, sources, pad);
    const int ratchet = cell.ratchet.load();
    if (!ratchetFits(ratchet, length)) continue;
    for (int hit = 1; hit < ratchet; ++hit) {
      const std::uint32_t position = ratchetPosition(ratchet, cell.triplet.load(), length, hit);
      if (position > counter) {
        if (next == 0 || position < next) next = position;
        break;
      }
    }
  }
  return next;
}

float swungVelocity(float velocity, int step, float swing) {
  if (swing <= kSwingShapingFrom) return velocity;
  if (step % 4 == 2) return std::clamp(velocity * (1.0f + 0.16f * swing), 0.0f, 1.0f);
  if (step % 4 == 1) return std::clamp(velocity * (1.0f - 0.08f * swing), 0.01f, 1.0f);
  return velocity;
}

void addHit(StepHits& hits, int pad, const StepCell& cell, float velocity, float late) {
  StepHit& hit = hits.hits[hits.count++];
  hit.pad = pad;
  hit.cell = cell;
  hit.velocity = velocity;
  hit.late = late;
}

void fireStep(SequencerState& state, const ClockSources& sources, StepHits& hits) {
  state.lastFiredStep = state.songStep;
  for (int pad = 0; pad < kLaneCount; ++pad) {
    const StepCell cell = playingCell(state, sources, pad);
    if (!stepIsOn(cell)) continue;
    const float velocity = swungVelocity(cell.velocity.load(), state.playStep, state.swing);
    const float late = cell.late.load();
    addHit(hits, pad, cell, velocity, cell.triplet.load() ? std::clamp(late + kTripletLate, -1.0f, 1.0f) : late);
  }
  state.nextRatchetAt = nextRatchetAfter(state, sources, 0);
}

void fireRatchets(SequencerState& state, const ClockSources& sources, StepHits& hits) {
  for (int pad = 0; pad < kLaneCount; ++pad) {
    const StepCell cell = playingCell(state, sources, pad);
    const int ratchet = cell.ratchet.load();
    if (!stepIsOn(cell) || !ratchetFits(ratchet, state.currentStepLength)) continue;
    for (int hit = 1; hit < ratchet; ++hit) {
      if (ratchetPosition(ratchet, cell.triplet.load(), state.currentStepLength, hit) == state.stepCounter) {
        addHit(hits, pad, cell, cell.velocity.load(), cell.late.load());
        break;
      }
    }
  }
  state.nextRatchetAt = nextRatchetAfter(state, sources, state.stepCounter);
}

// The enabled bar at `index` (0..enabled bars - 1) in ascending order.
int enabledBar(const Pattern& pattern, int index) {
  for (int bar = 0; bar < kBarCount; ++bar)
    if (pattern.barEnabled[bar].load() && index-- == 0) return bar;
  return pattern.playingBar.load();
}

bool barsAreDrawn(const SequencerState& state, int enabledBars) { return enabledBars > 1 && state.randomBars.load(); }

// The chain repeats from the song's start, so a song position names a bar of it.
int chainBarAtSongStep(const Pattern& pattern, std::int64_t songStep, int enabledBars) {
  return enabledBar(pattern, static_cast<int>(floorMod(floorDiv(songStep, kStepCount), enabledBars)));
}

int nextChainedBar(const SequencerState& state, const Pattern& pattern, SharedRandomStream& random) {
  const int enabledBars = countEnabledBars(pattern);
  const int playingBar = pattern.playingBar.load();
  if (enabledBars == 0) return playingBar;
  if (barsAreDrawn(state, enabledBars)) return enabledBar(pattern, nextRandom(random) % enabledBars);
  if (state.following) return chainBarAtSongStep(pattern, state.songStep, enabledBars);
  for (int offset = 1; offset <= kBarCount; ++offset) {
    const int bar = (playingBar + offset) % kBarCount;
    if (pattern.barEnabled[bar].load()) return bar;
  }
  return playingBar;
}

void playBar(SequencerState& state, Pattern& pattern, int bar) {
  pattern.playingBar.store(bar);
  for (Lane& lane : pattern.lanes) lane.currentBar.store(bar);  // the editor's view follows
  state.shownBar.store(bar);
}

// At each step 0: the pattern's next bar.
void chooseBar(SequencerState& state, const ClockSources& sources) {
  Pattern& pattern = playingPattern(state, sources);
  if (pattern.lanes[0].chain.load()) playBar(state, pattern, nextChainedBar(state, pattern, sources.random));
}

// After a jump of the host's position: the bar the position names, unless bars are drawn.
void landOnSongBar(SequencerState& state, const ClockSources& sources) {
  Pattern& pattern = playingPattern(state, sources);
  const int enabledBars = countEnabledBars(pattern);
  if (!pattern.lanes[0].chain.load() || enabledBars == 0 || barsAreDrawn(state, enabledBars)) return;
  playBar(state, pattern, chainBarAtSongStep(pattern, state.songStep, enabledBars));
}

// From the current step's exact start, so the fraction carries into the next step.
std::uint32_t wholeStepLength(const SequencerState& state) {
  const std::int64_t length = nearestSample(state.stepStartOffset + exactStepLength(state.grid, state.songStep));
  return static_cast<std::uint32_t>(std::clamp<std::int64_t>(length, 1, std::numeric_limits<std::uint32_t>::max()));
}

void standOn(SequencerState& state, std::int64_t songStep) {
  state.songStep = songStep;
  state.playStep = static_cast<int>(floorMod(songStep, kStepCount));
  state.shownStep.store(state.playStep);
}

void advanceStep(SequencerState& state, const ClockSources& sources, StepHits& hits) {
  // The counter is the samples the step lasted. Only a faster tempo from the host mid-step makes
  // that more than its whole length: the next step then starts afresh rather than short.
  const double offset = state.stepStartOffset + exactStepLength(state.grid, state.songStep) - state.stepCounter;
  state.stepStartOffset = std::clamp(offset, -0.5, 0.5);
  state.stepCounter = 0;
  standOn(state, state.songStep + 1);
  state.currentStepLength = wholeStepLength(state);
  // A host whose position ran behind the clock's own count: the step already sounded.
  if (state.songStep <= state.lastFiredStep) {
    state.nextRatchetAt = nextRatchetAfter(state, sources, 0);
    return;
  }
  if (state.playStep == 0) chooseBar(state, sources);
  fireStep(state, sources, hits);
}

// Step, counter and fraction from the host's position at the block's first sample. A block that
// goes on from the last one fires a step the clock's count had not reached yet (the host's tempo
// changed inside the last block) and never fires one twice; after a jump only a step that starts
// on the block's first sample fires, so a start inside a step waits for the next one.
void placeOnSongPosition(SequencerState& state, const ClockSources& sources, const ClockBlock& block,
                         bool wasFollowing) {
  const double beatsPerStep = divisionBeats(state.division);
  const bool contiguous = wasFollowing && std::fabs(block.position - state.nextBlockPosition) < 0.5 * beatsPerStep;
  state.nextBlockPosition = block.position + block.frames * tempoOrFallback(block.tempo) / 60.0 / block.sampleRate;
  const GridPlace place = placeOnGrid(state.grid, block.position / beatsPerStep);
  const std::int64_t firstSample = nearestSample(place.startOffset);
  standOn(state, place.step);
  if (!contiguous) {
    // A step the jump landed inside counts as passed, so it does not sound late.
    state.lastFiredStep = firstSample == 0 ? place.step - 1 : place.step;
    landOnSongBar(state, sources);
  }
  state.stepDue = place.step > state.lastFiredStep;
  const std::int64_t began = state.stepDue ? 0 : std::min<std::int64_t>(firstSample, -1);
  state.stepStartOffset = place.startOffset - static_cast<double>(began);
  state.stepCounter = state.stepDue ? 0 : static_cast<std::uint32_t>(-began - 1);  // the last sample's count
  if (state.stepDue && contiguous && state.playStep == 0) chooseBar(state, sources);
}

}  // namespace

double tempoOrFallback(double tempo) { return tempoUsable(tempo) ? tempo : kFallbackTempo; }

void clockBlockStart(SequencerState& state, const ClockSources& sources, const ClockBlock& block) {
  // Note repeat needs the base length with the transport stopped too.
  state.baseStepLength = stepLengthSamples(state.division, tempoOrFallback(block.tempo), block.sampleRate);
  state.swing = unitOrZero(state.swingAmount.load());
  state.grid = swungGrid(state.baseStepLength, state.swing);
  state.transportRuns = block.hostPlaying || state.internalPlaying.load();
  const bool wasFollowing = state.following;
  // An unusable host tempo plays at the fallback tempo, which the host's position does not follow.
  state.following =
      block.hostPlaying && block.positionValid && tempoUsable(block.tempo) && state.followSongPosition.load();
  const std::uint32_t stopPresses = state.stopPresses.load();
  const bool stopPressed = stopPresses != state.stopPressesSeen;
  state.stopPressesSeen = stopPresses;
  if (!state.transportRuns || (stopPressed && !state.following)) resetClockPosition(state);
  if (!state.transportRuns) return;
  if (state.following) placeOnSongPosition(state, sources, block, wasFollowing);
  state.currentStepLength = wholeStepLength(state);
  if (!state.stepDue) state.nextRatchetAt = nextRatchetAfter(state, sources, state.stepCounter);
}

void clockSample(SequencerState& state, const ClockSources& sources, StepHits& hits) {
  hits.count = 0;
  if (state.stepDue) {
    state.stepDue = false;
    fireStep(state, sources, hits);
    return;
  }
  state.stepCounter += 1;
  if (state.stepCounter >= state.currentStepLength) {
    advanceStep(state, sources, hits);
    return;
  }
  if (state.stepCounter == state.nextRatchetAt) fireRatchets(state, sources, hits);
}

void resetClockPosition(SequencerState& state) {
  state.stepCounter = 0;
  state.stepStartOffset = 0.0;
  state.stepDue = true;
  standOn(state, 0);
  state.lastFiredStep = -1;
  state.nextRatchetAt = 0;
}

std::uint32_t samplesSinceBasePoint(const SequencerState& state) {
  const double base = state.baseStepLength;
  const double counter = static_cast<double>(state.stepCounter);
  const auto point = [&](double lengths) {
    return lengths < 1.0 ? 0.0 : static_cast<double>(nearestSample(state.stepStartOffset + lengths * base));
  };
  double lengths = std::max(0.0, std::floor((counter - state.stepStartOffset) / base));
  if (point(lengths + 1.0) <= counter) lengths += 1.0;
  return static_cast<std::uint32_t>(counter - point(lengths));
}
