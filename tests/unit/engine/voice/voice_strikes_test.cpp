// Editor-thread strikes reach the voice only through the audio side's drain.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "engine/editor_strikes.h"
#include "engine/voice/voice.h"
#include "engine/voice/voice_steps.h"
#include "host/plugin_instance.h"

namespace {

constexpr float kRate = 44100.0f;

// Prepares the EQ and voice of each pad, then gives the listed ones a constant sample. Full
// sustain and a gate of 88200 samples, beyond the 40000 frames, keep a struck voice from ending
// early.
std::unique_ptr<PluginInstance> instanceWithPads(std::initializer_list<int> pads) {
  auto instance = std::make_unique<PluginInstance>();
  for (PadChannel& pad : instance->engine.pads) {
    installDefaultEqBands(pad.eq, kRate);
    resetVoice(pad, kRate);
  }
  for (int k : pads) {
    PadChannel& pad = instance->engine.pads[k];
    pad.sample.left.assign(40000, 0.5f);
    pad.sample.right = pad.sample.left;
    pad.sustain = 1.0f;
    pad.gate = 2.0f;
  }
  return instance;
}

// Takes the editor's way in, triggerPadLocked, which queues the strike. With no lateness it starts
// as soon as the drain takes it.
void strikeFromEditor(PluginInstance& instance, int pad, float velocity) {
  triggerPadLocked(instance.engine, pad, VoiceStart{velocity, kRate, 0, false, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f}, 0.0f, 0.0);
}

TEST(EditorStrikes, QueuedUntilTheDrainAndPlayedInTheOrderMade) {
  // Both orders are tried because the queues belong to the pads: a drain that simply went by pad
  // number would pass one order and fail the other.
  for (bool fourFirst : {true, false}) {
    auto instance = instanceWithPads({4, 5});
    // The shared choke group makes the order visible: whichever pad starts last sends the other
    // into its release.
    instance->engine.pads[4].chokeGroup = instance->engine.pads[5].chokeGroup = 1;
    strikeFromEditor(*instance, fourFirst ? 4 : 5, 0.9f);
    strikeFromEditor(*instance, fourFirst ? 5 : 4, 0.45f);
    EXPECT_FALSE(instance->engine.pads[4].playing);  // nothing touched the voice yet
    EXPECT_FALSE(instance->engine.pads[5].playing);
    // A non-zero count shows that the drain itself clears it once it has taken a strike.
    instance->engine.mix.idleBlocks = 50;
    drainEditorStrikes(instance->engine);
    EXPECT_EQ(instance->engine.mix.idleBlocks, 0);
    // The later strike chokes the earlier one.
    const PadChannel& later = instance->engine.pads[fourFirst ? 5 : 4];
    const PadChannel& earlier = instance->engine.pads[fourFirst ? 4 : 5];
    EXPECT_EQ(later.envStage, EnvAttack);
    EXPECT_EQ(later.velocity, 0.45f);
    EXPECT_EQ(earlier.envStage, EnvRelease);
    drainEditorStrikes(instance->engine);  // already drained: nothing restarts
    EXPECT_EQ(later.envStage, EnvAttack);
  }
}

TEST(EditorStrikes, AFullRingDropsFurtherStrikesAndOutOfRangePadsAreIgnored) {
  auto instance = instanceWithPads({0});
  // Velocities climb by 0.1 with each strike, so the one left after the drain tells which strike
  // was last to fit. The final three find the ring full.
  for (std::uint32_t i = 0; i < kEditorStrikeSlots + 3; ++i) strikeFromEditor(*instance, 0, 0.1f * static_cast<float>(i + 1));
  // One past the last pad and one before the first; neither may reach a queue.
  strikeFromEditor(*instance, 16, 1.0f);
  strikeFromEditor(*instance, -1, 1.0f);
  EXPECT_EQ(instance->engine.pads[0].editorStrikes.written.load(), kEditorStrikeSlots);
  drainEditorStrikes(instance->engine);
  EXPECT_FLOAT_EQ(instance->engine.pads[0].velocity, 0.1f * static_cast<float>(kEditorStrikeSlots));
  strikeFromEditor(*instance, 0, 0.05f);  // room again
  drainEditorStrikes(instance->engine);
  EXPECT_EQ(instance->engine.pads[0].velocity, 0.05f);
}

TEST(EditorStrikesConcurrency, EveryStrikeArrivesWhileTheAudioSideRenders) {
  auto instance = instanceWithPads({1, 2});
  constexpr int kStrikes = 2000;
  std::atomic<bool> done{false};
  std::atomic<int> starts{0};
  // Plays the audio side: it drains, then renders. While it runs, only this thread reads or writes
  // the voices.
  std::thread audio([&] {
    float seen[kPadCount] = {};
    while (!done.load(std::memory_order_acquire)) {
      drainEditorStrikes(instance->engine);
      for (int k : {1, 2}) {
        const float v = instance->engine.pads[k].velocity;
        // A start is recognised by a changed velocity, which works because the strikes carry the
        // distinct values 1/2000 to 2000/2000.
        if (v != seen[k]) {
          seen[k] = v;
          starts.fetch_add(1);
        }
        float l = 0.0f, r = 0.0f;
        renderVoice(instance->engine.pads[k], l, r, 1.0f);
      }
    }
  });
  for (int i = 0; i < kStrikes; ++i) {
    const int pad = 1 + i % 2;
    EditorStrikeQueue& queue = instance->engine.pads[pad].editorStrikes;
    strikeFromEditor(*instance, pad, static_cast<float>(i + 1) / kStrikes);
    // Waits for the drain so that every strike shows as its own start.
    while (queue.taken.load(std::memory_order_acquire) != queue.written.load(std::memory_order_relaxed))
      std::this_thread::yield();
  }
  // The queue is marked as taken before the start is counted, so the last count may lag. The limit
  // turns a lost strike into a failed check instead of an endless wait.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (starts.load() < kStrikes && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  done.store(true, std::memory_order_release);
  // The velocity below is a plain float, so the audio thread has to be finished before it is read
  // here.
  audio.join();
  EXPECT_EQ(starts.load(), kStrikes);
  // The last strike has i = 1999, which goes to pad 1 + 1 = 2 with velocity 2000 / 2000.
  EXPECT_EQ(instance->engine.pads[2].velocity, 1.0f);
}

}  // namespace
