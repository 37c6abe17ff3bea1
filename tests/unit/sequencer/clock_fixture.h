// A running clock over the factory grooves whose pad strikes are recorded sample by sample.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/voice/voice.h"
#include "engine/clock_strikes.h"
#include "host/plugin_instance.h"

// One strike seen on a pad: started at once, or pending with its delay.
struct PadHit {
  std::uint32_t sample;  // 1-based count of clock samples since the start
  int pad;
  float velocity;
  bool pending;
  int pendingDelay;
};

class ClockFixture : public ::testing::Test {
 protected:
  static constexpr float kNoHit = -1.0f;

  void SetUp() override {
    instance = std::make_unique<PluginInstance>();
    fillFactoryGrooves(instance->engine.patterns);
    instance->engine.mix.hostRate = 44100.0f;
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
  void start(double tempo = 120.0) { startClockBlock(instance->engine, true, tempo); }

  // An empty current pattern, so that only the steps a test sets sound.
  void clearPattern() { resetPattern(pattern()); }

  // Runs the clock and returns every strike, in order.
  std::vector<PadHit> run(std::uint32_t samples) {
    std::vector<PadHit> hits;
    for (std::uint32_t n = 1; n <= samples; ++n) {
      stepClock(instance->engine);
      ++elapsed;
      for (int pad = 0; pad < kPadCount; ++pad) collect(pad, hits);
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
  std::uint32_t elapsed = 0;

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
