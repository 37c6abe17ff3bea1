// The editor edits the pattern the clock is playing: every operation, including the random tools
// that draw from the stream the clock's random bars draw from, against a render thread following a
// host's song position. Under TSan every field either side touches must go through its hand-over.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

#include "engine/render_loop.h"
#include "host/pattern_edit_target.h"
#include "host/plugin_instance.h"

namespace {

// Samples per rendered block; the song position below advances by the same amount.
constexpr int kBlock = 256;

// createInstance is paired with destroyInstance, so the owning pointer must not fall back to a
// plain delete.
struct InstanceDeleter {
  void operator()(PluginInstance* instance) const { destroyInstance(instance); }
};

using Edit = std::function<void(PatternEditTarget&, int)>;

const std::vector<Edit>& everyEdit() {
  // The int is a step from 0 to 15, which some entries turn into a ratchet of 1 to 8, a bar or one
  // of the first three grooves. The order counts at the end: play follows stop, so each round
  // leaves the editor's transport running.
  static const std::vector<Edit> edits = {
      [](auto& t, int s) { toggleStep(t, s); },        [](auto& t, int s) { accentStep(t, s, s % 2 == 0); },
      [](auto& t, int s) { ghostStep(t, s); },         [](auto& t, int s) { nudgeVelocity(t, s, StepDirection::up); },
      [](auto& t, int s) { cycleRatchet(t, s, StepDirection::up); },
      [](auto& t, int s) { setRatchet(t, s, s % 8 + 1); },
      [](auto& t, int s) { clearStepExtras(t, s); },   [](auto& t, int s) { toggleReverse(t, s); },
      [](auto& t, int s) { toggleTriplet(t, s); },     [](auto& t, int s) { toggleStepMute(t, s); },
      [](auto& t, int s) { resetLate(t, s); },         [](auto& t, int s) { randomPitchPan(t, s); },
      [](auto& t, int) { fillBar(t); },                [](auto& t, int) { fillOffbeats(t); },
      [](auto& t, int) { invertBar(t); },              [](auto& t, int) { humaniseBar(t); },
      [](auto& t, int) { randomBar(t); },              [](auto& t, int) { rotateLeft(t); },
      [](auto& t, int) { rotateRight(t); },            [](auto& t, int) { copyBarToClipboard(t); },
      [](auto& t, int) { pasteBar(t); },               [](auto& t, int) { duplicateLaneBar(t); },
      [](auto& t, int) { undoStep(t); },               [](auto& t, int) { clearBar(t); },
      [](auto& t, int) { previousBar(t); },            [](auto& t, int) { nextBar(t); },
      [](auto& t, int) { firstBar(t); },               [](auto& t, int s) { clickBar(t, s % kBarCount, s % 3 == 0); },
      [](auto& t, int) { duplicatePatternBar(t); },    [](auto& t, int) { toggleChain(t); },
      [](auto& t, int) { alignLanes(t); },             [](auto& t, int) { toggleRandomBars(t); },
      [](auto& t, int s) { selectPattern(t, s % 3); }, [](auto& t, int) { togglePlay(t); },
      [](auto& t, int) { stop(t); },                   [](auto& t, int) { play(t); },
  };
  return edits;
}

TEST(PatternEditingConcurrency, EditsWhileTheClockPlaysThePattern) {
  std::unique_ptr<PluginInstance, InstanceDeleter> instance(createInstance(nullptr));
  ASSERT_NE(instance, nullptr);
  Engine& engine = instance->engine;
  // Several enabled bars give the random choice something to draw from, so the render thread uses
  // the stream that the random tools also use.
  for (int bar = 0; bar < 4; ++bar) engine.patterns[0].barEnabled[bar] = true;
  engine.sequencer.randomBars = true;
  engine.sequencer.internalPlaying = true;

  std::atomic<bool> editing{true};
  std::vector<std::vector<float>> buffers(kMaxOutputs, std::vector<float>(kBlock));
  float* outputs[kMaxOutputs];
  for (int c = 0; c < kMaxOutputs; ++c) outputs[c] = buffers[static_cast<std::size_t>(c)].data();
  // Plain variables, because the render thread alone writes them and the test reads them after
  // join.
  bool allFinite = true;
  float loudest = 0.0f;
  std::atomic<int> blocks{0};
  std::thread audio([&] {
    // Half the time a host that gives its song position, half the editor's own transport.
    double position = 0.0;
    // Both conditions matter: the thread renders as long as edits go on, and at least 200 blocks
    // even if the edits finish sooner. That covers two spells of each transport.
    while (editing.load() || blocks.load() < 200) {
      // Blocks 0 to 49 play under the host, 50 to 99 under internalPlaying, and so on.
      const bool host = (blocks.load() / 50) % 2 == 0;
      renderBlock(engine, outputs, kMaxOutputs, kBlock, BlockTransport{host, 128.0, host, position});
      // Position is in beats: 256 samples at 128 BPM and 44100 Hz are about 0.0124 of a beat. It
      // also advances while the host is stopped, so the host comes back further on in the song.
      position += kBlock * 128.0 / 60.0 / 44100.0;
      for (const std::vector<float>& channel : buffers)
        for (float sample : channel) {
          allFinite = allFinite && std::isfinite(sample);
          loudest = std::max(loudest, std::fabs(sample));
        }
      ++blocks;
    }
  });

  while (blocks.load() == 0) std::this_thread::yield();  // edits begin once the clock plays
  PatternEditTarget target = patternEditTarget(*instance);
  const std::vector<Edit>& edits = everyEdit();
  for (int round = 0; round < 400; ++round) {
    for (std::size_t k = 0; k < edits.size(); ++k) {
      // The pad moves on by one with each edit and each round, so an edit meets every lane over
      // the rounds.
      instance->engine.sequencer.selectedPad = (round + static_cast<int>(k)) % kLaneCount;
      // 7 and 16 share no factor, so a given edit reaches all 16 steps within 16 rounds.
      edits[k](target, (round * 7 + static_cast<int>(k)) % kStepCount);
    }
    std::this_thread::yield();
  }
  // This must come before join, since the render loop does not end while editing is true. join
  // then orders the thread's last writes before the checks below.
  editing = false;
  audio.join();

  EXPECT_TRUE(allFinite);
  EXPECT_GT(loudest, 0.01f) << "the clock played through the edits";
  EXPECT_GE(blocks.load(), 200);
  EXPECT_TRUE(instance->sessionChanged);
}

}  // namespace
