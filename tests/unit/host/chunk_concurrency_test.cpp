// Saving and restoring while the audio thread plays and the editor edits samples and steps. Under
// TSan every value the chunk reads or writes must go through its hand-over; in any build the
// output must stay finite and each restore must leave the text it was given.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "samples/pad_edits.h"
#include "engine/render_loop.h"
#include "host/effect_record.h"
#include "host/plugin_instance.h"
#include "samples/sample_edits.h"

namespace {

constexpr int kBlock = 512;
// With the 5 ms sleep after each block, 60 blocks keep the audio thread running for at least 300
// ms. The other two threads loop until it finishes, so this number sets how long all three
// overlap.
constexpr int kBlocks = 60;

const char kSession[] =
    "KORVELVESKO_V1:5:0.7,0.3,0.2|EQ2:1;5:80.0,2.00,0.70,1,500.0,0.00,1.40,0,3000.0,0.00,1.40,0,"
    "10000.0,0.00,0.70,2,2500.0,4.50,2.00,0,;|SFX1:1,1,0,0,0/2,4,0,0.5,0,3,8,2,0|SEQ1:1,0,2,0,1,1,255"
    "|DLY1:2,4,0.6,0,0.2,0.3,0.4|OUT1:0|PAT1:B0,3,65535;C0,3,0,6,0.77,3,0,0,0,0,0,0.8,0,0,0,0,0;";

TEST(ChunkConcurrency, SavesAndRestoresWhileTheAudioThreadPlaysAndTheEditorEdits) {
  PluginInstance* instance = createInstance(nullptr);
  ASSERT_NE(instance, nullptr);
  AEffect* effect = createEffectRecord(*instance);
  // Only this flag is atomic because all three threads use it while running. Each plain bool is
  // written by a single thread and read here after the joins.
  std::atomic<bool> done{false};
  bool allFinite = true;

  std::thread audio([&] {
    std::vector<std::vector<float>> buffers(kMaxOutputs, std::vector<float>(kBlock));
    float* outputs[kMaxOutputs];
    for (int c = 0; c < kMaxOutputs; ++c) outputs[c] = buffers[static_cast<std::size_t>(c)].data();
    for (int block = 0; block < kBlocks; ++block) {
      renderBlock(instance->engine, outputs, kMaxOutputs, kBlock, BlockTransport{true, 128.0});
      for (const auto& channel : buffers)
        for (float sample : channel) allFinite = allFinite && std::isfinite(sample);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Set after the last block, as both other loops end on nothing else; without it their joins
    // would never return.
    done = true;
  });

  std::thread editor([&] {
    Engine& engine = instance->engine;
    for (int round = 0; !done; ++round) {
      pushPadEdit(engine, round % 16, kSampleEditButtons[round % kSampleEditButtonCount].edit);
      // The undo goes to a pad five further on, so it never hits the pad just edited: round 3
      // pushes to pad 3 and undoes on pad 8, round 12 pushes to pad 12 and undoes on pad 1.
      if (round % 3 == 0) undoPadEdit(engine, (round + 5) % 16);
      // Lane and step share one index, so the writes run down a diagonal of pattern 0: round 17
      // sets lane 1, step 1 to pitch 2.
      engine.patterns[0].lanes[round % 16].bars[0].steps[round % 16].pitch = static_cast<float>(round % 5);
      engine.delay.tone = static_cast<float>(round % 10) / 10.0f;
      instance->editor.eqMaster = round % 2 == 0;
    }
  });

  bool restoredAsGiven = true;
  std::thread hostThread([&] {
    std::string session = kSession;
    while (!done) {
      effect->dispatcher(effect, effSetChunk, 0, static_cast<VstIntPtr>(session.size()), session.data(), 0.0f);
      void* data = nullptr;
      const VstIntPtr size = effect->dispatcher(effect, effGetChunk, 0, 0, &data, 0.0f);
      // The editor may change state between the restore and the save, so the saved text cannot be
      // compared here; a non-empty chunk is all that is asked.
      restoredAsGiven = restoredAsGiven && size > 0 && data != nullptr;
    }
  });

  audio.join();
  editor.join();
  hostThread.join();
  EXPECT_TRUE(allFinite);
  EXPECT_TRUE(restoredAsGiven);
  // Alone again, a restore leaves exactly its text's state.
  std::string session = kSession;
  ASSERT_EQ(effect->dispatcher(effect, effSetChunk, 0, static_cast<VstIntPtr>(session.size()), session.data(), 0.0f), 1);
  void* first = nullptr;
  const VstIntPtr size = effect->dispatcher(effect, effGetChunk, 0, 0, &first, 0.0f);
  // Copied at once, so the comparison below does not depend on the plug-in's buffer outliving the
  // next calls.
  const std::string written(static_cast<const char*>(first), static_cast<std::size_t>(size));
  ASSERT_EQ(effect->dispatcher(effect, effSetChunk, 0, size, const_cast<char*>(written.data()), 0.0f), 1);
  void* second = nullptr;
  const VstIntPtr again = effect->dispatcher(effect, effGetChunk, 0, 0, &second, 0.0f);
  EXPECT_EQ(std::string(static_cast<const char*>(second), static_cast<std::size_t>(again)), written);
  // Two edits, however many the editor thread pushed to or undid on this pad.
  EXPECT_EQ(instance->engine.pads[1].sample.editCount, 2);
  effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
  delete effect;
}

}  // namespace
