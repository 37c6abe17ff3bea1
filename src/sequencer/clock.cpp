#include "sequencer/clock.h"

#include <algorithm>

#include "engine/pad_strikes.h"
#include "host/plugin_instance.h"
#include "kits/white_noise.h"
#include "sequencer/mute_solo.h"

static_assert(kLaneCount == kPadCount, "lane k belongs to pad k");

namespace {

constexpr float kStepOnVelocity = 0.001f;
constexpr float kSwingShapingFrom = 0.05f;
constexpr float kTripletLate = 0.44f;  // fraction of a step the main hit of a triplet step moves by
constexpr int kMaxRatchet = 8;

float unitOrZero(float value) { return value >= 0.0f ? std::min(value, 1.0f) : 0.0f; }

Pattern& playingPattern(PluginInstance& instance) {
  // The editor writes currentPattern; never index outside the 64 patterns.
  return instance.patterns[std::clamp(instance.sequencer.currentPattern, 0, kPatternCount - 1)];
}

// A copy, so that a step edited while it fires plays consistent values.
StepCell playingCell(PluginInstance& instance, int pad) {
  const Pattern& pattern = playingPattern(instance);
  return pattern.lanes[pad].bars[pattern.playingBar].steps[instance.sequencer.playStep];
}

bool stepIsOn(const StepCell& cell) { return cell.velocity > kStepOnVelocity && !cell.muted; }

bool ratchetFits(const StepCell& cell, std::uint32_t stepLength) {
  return cell.ratchet >= 2 && cell.ratchet <= kMaxRatchet &&
         stepLength >= 8u * static_cast<std::uint32_t>(cell.ratchet);
}

// Counter position of extra hit `hit` (1..ratchet-1); triplet steps squeeze them into 2/3 of the step.
std::uint32_t ratchetPosition(const StepCell& cell, std::uint32_t stepLength, int hit) {
  const std::uint64_t ratchet = static_cast<std::uint64_t>(cell.ratchet);
  const std::uint64_t span = static_cast<std::uint64_t>(hit) * stepLength;
  return static_cast<std::uint32_t>(cell.triplet ? span * 2 / (3 * ratchet) : span / ratchet);
}

// The first ratchet position after `counter` of any lane. Pad flags and the step's
// on/muted state are checked when it comes, so only ratchet or length edits wait for the next step.
std::uint32_t nextRatchetAfter(PluginInstance& instance, std::uint32_t counter) {
  const std::uint32_t length = instance.sequencer.currentStepLength;
  std::uint32_t next = 0;
  for (int pad = 0; pad < kPadCount; ++pad) {
    const StepCell cell = playingCell(instance, pad);
    if (!ratchetFits(cell, length)) continue;
    for (int hit = 1; hit < cell.ratchet; ++hit) {
      const std::uint32_t position = ratchetPosition(cell, length, hit);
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

void strike(PluginInstance& instance, int pad, const StepCell& cell, float velocity, float late) {
  const VoiceStart start{velocity,   instance.mix.hostRate, pad,      cell.reverse,  cell.pitch,
                         cell.cutoff, cell.resonance,        cell.pan, cell.gate,     cell.delaySend};
  strikePad(instance, pad, start, late, instance.sequencer.baseStepLength);
}

void fireStep(PluginInstance& instance) {
  const SequencerState& state = instance.sequencer;
  const bool anySolo = anyPadSoloed(instance.pads);
  for (int pad = 0; pad < kPadCount; ++pad) {
    if (!padAudible(instance.pads[pad], anySolo)) continue;
    const StepCell cell = playingCell(instance, pad);
    if (!stepIsOn(cell)) continue;
    const float velocity = swungVelocity(cell.velocity, state.playStep, state.swing);
    const float late = cell.triplet ? std::clamp(cell.late + kTripletLate, -1.0f, 1.0f) : cell.late;
    strike(instance, pad, cell, velocity, late);
  }
}

void fireRatchets(PluginInstance& instance) {
  SequencerState& state = instance.sequencer;
  const bool anySolo = anyPadSoloed(instance.pads);
  for (int pad = 0; pad < kPadCount; ++pad) {
    if (!padAudible(instance.pads[pad], anySolo)) continue;
    const StepCell cell = playingCell(instance, pad);
    if (!stepIsOn(cell) || !ratchetFits(cell, state.currentStepLength)) continue;
    for (int hit = 1; hit < cell.ratchet; ++hit) {
      if (ratchetPosition(cell, state.currentStepLength, hit) == state.stepCounter) {
        strike(instance, pad, cell, cell.velocity, cell.late);
        break;
      }
    }
  }
  state.nextRatchetAt = nextRatchetAfter(instance, state.stepCounter);
}

int nextChainedBar(const Pattern& pattern, int playingBar, bool randomBars, int enabledBars) {
  if (enabledBars == 0) return playingBar;
  if (enabledBars > 1 && randomBars) {
    int pick = nextRandom() % enabledBars;
    for (int bar = 0; bar < kBarCount; ++bar)
      if (pattern.barEnabled[bar] && pick-- == 0) return bar;
  }
  for (int offset = 1; offset <= kBarCount; ++offset) {
    const int bar = (playingBar + offset) % kBarCount;
    if (pattern.barEnabled[bar]) return bar;
  }
  return playingBar;
}

// At each step 0: the pattern's next bar, which the editor's view follows.
void chooseBar(PluginInstance& instance) {
  Pattern& pattern = playingPattern(instance);
  if (!pattern.lanes[0].chain) return;
  const int bar = nextChainedBar(pattern, pattern.playingBar, instance.sequencer.randomBars,
                                 countEnabledBars(pattern));
  pattern.playingBar = bar;
  for (Lane& lane : pattern.lanes) lane.currentBar = bar;
  instance.sequencer.shownBar = bar;
}

void advanceStep(PluginInstance& instance) {
  SequencerState& state = instance.sequencer;
  state.stepCounter = 0;
  state.playStep = (state.playStep + 1) % kStepCount;
  state.shownStep = state.playStep;
  state.currentStepLength = swungStepLength(state, state.playStep);
  if (state.playStep == 0) chooseBar(instance);
  fireStep(instance);
  state.nextRatchetAt = nextRatchetAfter(instance, 0);
}

}  // namespace

double tempoOrFallback(double tempo) { return tempo > 20.0 && tempo < 999.0 ? tempo : kFallbackTempo; }

std::uint32_t swungStepLength(const SequencerState& state, int step) {
  const double stretch = step % 4 < 2 ? 1.0 + 0.35 * state.swing : 1.0 - 0.35 * state.swing;
  const std::uint32_t swung = wholeSamples(stretch * state.baseStepLength);
  return swung < kShortestSwungStep ? wholeSamples(state.baseStepLength) : swung;
}

void clockBlockStart(PluginInstance& instance, bool transportRuns, double, double tempo) {
  SequencerState& state = instance.sequencer;
  // Note repeat needs the base length with the transport stopped too.
  state.baseStepLength = stepLengthSamples(state.division, tempoOrFallback(tempo), workingRate(instance.mix.hostRate));
  state.swing = unitOrZero(instance.params[kParamSwing]);
  state.transportRuns = transportRuns;
  if (!transportRuns) {
    resetClockPosition(state);
    return;
  }
  state.currentStepLength = swungStepLength(state, state.playStep);
  state.nextRatchetAt = nextRatchetAfter(instance, state.stepCounter);
}

void clockSample(PluginInstance& instance) {
  SequencerState& state = instance.sequencer;
  state.stepCounter += 1;
  if (state.stepCounter >= state.currentStepLength) {
    advanceStep(instance);
    return;
  }
  if (state.stepCounter == state.nextRatchetAt) fireRatchets(instance);
}

void resetClockPosition(SequencerState& state) {
  state.stepCounter = 0;
  state.playStep = 0;
  state.shownStep = 0;
  state.nextRatchetAt = 0;
}
