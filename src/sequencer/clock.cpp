#include "sequencer/clock.h"

#include <algorithm>

namespace {

constexpr float kSwingShapingFrom = 0.05f;
constexpr float kTripletLate = 0.44f;  // fraction of a step the main hit of a triplet step moves by
constexpr int kMaxRatchet = 8;

float unitOrZero(float value) { return value >= 0.0f ? std::min(value, 1.0f) : 0.0f; }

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

bool stepIsOn(const StepCell& cell) { return cell.velocity.load() > kStepOnVelocity && !cell.muted.load(); }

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

void fireStep(const SequencerState& state, const ClockSources& sources, StepHits& hits) {
  for (int pad = 0; pad < kLaneCount; ++pad) {
    const StepCell cell = playingCell(state, sources, pad);
    if (!stepIsOn(cell)) continue;
    const float velocity = swungVelocity(cell.velocity.load(), state.playStep, state.swing);
    const float late = cell.late.load();
    addHit(hits, pad, cell, velocity, cell.triplet.load() ? std::clamp(late + kTripletLate, -1.0f, 1.0f) : late);
  }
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

int nextChainedBar(const Pattern& pattern, int playingBar, bool randomBars, RandomStream& random) {
  const int enabledBars = countEnabledBars(pattern);
  if (enabledBars == 0) return playingBar;
  if (enabledBars > 1 && randomBars) {
    int pick = nextRandom(random) % enabledBars;
    for (int bar = 0; bar < kBarCount; ++bar)
      if (pattern.barEnabled[bar].load() && pick-- == 0) return bar;
  }
  for (int offset = 1; offset <= kBarCount; ++offset) {
    const int bar = (playingBar + offset) % kBarCount;
    if (pattern.barEnabled[bar].load()) return bar;
  }
  return playingBar;
}

// At each step 0: the pattern's next bar, which the editor's view follows.
void chooseBar(SequencerState& state, const ClockSources& sources) {
  Pattern& pattern = playingPattern(state, sources);
  if (!pattern.lanes[0].chain.load()) return;
  const int bar = nextChainedBar(pattern, pattern.playingBar.load(), state.randomBars.load(), sources.random);
  pattern.playingBar.store(bar);
  for (Lane& lane : pattern.lanes) lane.currentBar.store(bar);
  state.shownBar.store(bar);
}

void advanceStep(SequencerState& state, const ClockSources& sources, StepHits& hits) {
  state.stepCounter = 0;
  state.playStep = (state.playStep + 1) % kStepCount;
  state.shownStep.store(state.playStep);
  state.currentStepLength = swungStepLength(state, state.playStep);
  if (state.playStep == 0) chooseBar(state, sources);
  fireStep(state, sources, hits);
  state.nextRatchetAt = nextRatchetAfter(state, sources, 0);
}

}  // namespace

double tempoOrFallback(double tempo) { return tempo > 20.0 && tempo < 999.0 ? tempo : kFallbackTempo; }

std::uint32_t swungStepLength(const SequencerState& state, int step) {
  const double stretch = step % 4 < 2 ? 1.0 + 0.35 * state.swing : 1.0 - 0.35 * state.swing;
  const std::uint32_t swung = wholeSamples(stretch * state.baseStepLength);
  return swung < kShortestSwungStep ? wholeSamples(state.baseStepLength) : swung;
}

void clockBlockStart(SequencerState& state, const ClockSources& sources, bool transportRuns, double tempo,
                     float sampleRate) {
  // Note repeat needs the base length with the transport stopped too.
  state.baseStepLength = stepLengthSamples(state.division, tempoOrFallback(tempo), sampleRate);
  state.swing = unitOrZero(state.swingAmount.load());
  state.transportRuns = transportRuns;
  if (!transportRuns) {
    resetClockPosition(state);
    return;
  }
  state.currentStepLength = swungStepLength(state, state.playStep);
  state.nextRatchetAt = nextRatchetAfter(state, sources, state.stepCounter);
}

void clockSample(SequencerState& state, const ClockSources& sources, StepHits& hits) {
  hits.count = 0;
  state.stepCounter += 1;
  if (state.stepCounter >= state.currentStepLength) {
    advanceStep(state, sources, hits);
    return;
  }
  if (state.stepCounter == state.nextRatchetAt) fireRatchets(state, sources, hits);
}

void resetClockPosition(SequencerState& state) {
  state.stepCounter = 0;
  state.playStep = 0;
  state.shownStep.store(0);
  state.nextRatchetAt = 0;
}
