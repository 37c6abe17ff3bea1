// A running clock over the factory grooves whose pad strikes are recorded sample by sample.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/clock_strikes.h"
#include "engine/voice/voice.h"
#include "host/plugin_instance.h"

// One strike seen on a pad: started at once, or pending with its delay.
struct PadHit {
  std::uint32_t sample;  // samples since the transport started; its first sample is 0
  int pad;
  float velocity;
  bool pending;
  int pendingDelay;
  bool operator==(const PadHit&) const = default;
};

class ClockFixture : public ::testing::Test {
 protected:
  static constexpr float kNoHit = -1.0f;

  void SetUp() override {
    instance = std::make_unique<PluginInstance>();
    fillFactoryGrooves(instance->engine.patterns);
    instance->engine.mix.hostRate = 44100.0f;
    elapsed = 0;
    setSwing(0.0f);
    for (PadChannel& pad : instance->engine.pads) {
      pad.sample.left.assign(256, 0.5f);
      pad.sample.right.assign(256, 0.5f);
      pad.lastHitVelocity = kNoHit;
    }
  }

  void setSwing(float swing) { instance->engine.sequencer.swingAmount = swing; }
  SequencerState& clock() { return instance->engine.sequencer; }
  Pattern& pattern() { return instance->engine.patterns[clock().currentPattern]; }
  StepCell& cell(int pad, int step, int bar = 0) { return pattern().lanes[pad].bars[bar].steps[step]; }
  // A block start of a host that plays without giving its song position.
  void start(double tempo = 120.0) { startClockBlock(instance->engine, BlockTransport{true, tempo}, 0); }

  // An empty current pattern, so that only the steps a test sets sound.
  void clearPattern() { resetPattern(pattern()); }

  // Runs the clock and returns every strike, in order.
  std::vector<PadHit> run(std::uint32_t samples) {
    std::vector<PadHit> hits;
    for (std::uint32_t n = 0; n < samples; ++n) {
      stepClock(instance->engine);
      for (int pad = 0; pad < kPadCount; ++pad) collect(pad, hits);
      ++elapsed;
    }
    return hits;
  }

  // Runs the clock until playStep changes; returns the number of samples it took.
  std::uint32_t samplesToNextStep() {
    const int step = clock().playStep;
    std::uint32_t samples = 0;
    while (clock().playStep == step) {
      run(1);
      ++samples;
    }
    return samples;
  }

  // The playing bar after each of the next `bars` bar starts.
  std::vector<int> nextBars(int bars) {
    std::vector<int> played;
    for (int bar = 0; bar < bars; ++bar) {
      do samplesToNextStep();
      while (clock().playStep != 0);
      played.push_back(pattern().playingBar);
    }
    return played;
  }

  std::unique_ptr<PluginInstance> instance;
  std::uint32_t elapsed = 0;  // samples run since SetUp

 private:
  void collect(int pad, std::vector<PadHit>& hits) {
    PadChannel& channel = instance->engine.pads[pad];
    if (channel.pendingTrigger) {
      hits.push_back({elapsed, pad, channel.pendingStart.velocity, true, channel.pendingDelay});
      channel.pendingTrigger = false;
    }
    if (channel.lastHitVelocity != kNoHit) {
      hits.push_back({elapsed, pad, channel.lastHitVelocity, false, 0});
      channel.lastHitVelocity = kNoHit;
    }
  }
};

// Samples of the hits, in order.
inline std::vector<std::uint32_t> samplesOf(const std::vector<PadHit>& hits) {
  std::vector<std::uint32_t> samples;
  for (const PadHit& hit : hits) samples.push_back(hit.sample);
  return samples;
}

// The hits of one pad.
inline std::vector<PadHit> hitsOf(const std::vector<PadHit>& hits, int pad) {
  std::vector<PadHit> selected;
  for (const PadHit& hit : hits)
    if (hit.pad == pad) selected.push_back(hit);
  return selected;
}
