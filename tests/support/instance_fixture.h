// A whole instance with host-like output buffers, for headless render tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/render_loop.h"
#include "host/plugin_instance.h"

// Runs the render loop of a real instance into buffers the test owns. SetUp creates the instance
// without a host callback, then sizes the buffers; render fills them through the pointer table,
// and peak reads the same memory back. The deleter ends each instance through destroyInstance,
// also when a test replaces it.
struct InstanceDeleter {
  void operator()(PluginInstance* instance) const { destroyInstance(instance); }
};
using InstancePtr = std::unique_ptr<PluginInstance, InstanceDeleter>;

class InstanceFixture : public ::testing::Test {
 protected:
  static constexpr int kBlock = 512;

  void SetUp() override {
    instance.reset(createInstance(nullptr));
    allocateBuffers(kBlock);
  }

  // Output buffers of `frames` samples on every channel, zeroed.
  void allocateBuffers(int frames) {
    buffers.assign(kMaxOutputs, std::vector<float>(static_cast<std::size_t>(frames), 0.0f));
    // Taken after the assign, which may move the samples: code that resizes buffers has to refill
    // this table before the next render.
    for (int c = 0; c < kMaxOutputs; ++c) pointers[c] = buffers[c].data();
  }

  // The frame count must not exceed the size last given to allocateBuffers, which is kBlock after
  // SetUp.
  void render(int numOutputs = kMaxOutputs, int frames = kBlock, bool playing = false, double tempo = 120.0) {
    renderBlock(instance->engine, pointers, numOutputs, frames, BlockTransport{playing, tempo});
  }

  float peak(int channel, int frames = kBlock) const {
    float value = 0.0f;
    for (int i = 0; i < frames; ++i) value = std::max(value, std::abs(buffers[channel][i]));
    return value;
  }

  // A steady, unfiltered test tone on one pad: constant level, long gate, full sustain.
  void installSteadyPad(int pad, float level, int frames = 44100) {
    PadChannel& channel = instance->engine.pads[pad];
    channel.sample.left.assign(frames, level);
    // At its own rate the default length lasts one second and does not loop, so a longer test
    // needs more frames.
    channel.sample.right.assign(frames, level);
    channel.sample.sampleRate = 44100;
    channel.sample.isLoop = false;
    channel.filterMode = 3;
    channel.attack = 0.0001f;
    channel.sustain = 1.0f;
    channel.gate = 2.0f;
    channel.volume = 1.0f;
    channel.pan = 0.0f;
    channel.mute = false;
  }

  InstancePtr instance;
  std::vector<std::vector<float>> buffers;
  float* pointers[kMaxOutputs] = {};
};
