// Files onto pads while the audio thread plays them: the sequencer runs the pads in real time
// while another thread loads files, chops them onto every pad, undoes the chop and steps through
// a folder. Under TSan every sound must change hands through the pad's guard; in any build the
// output stays finite and every pad's channels stay equally long.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "engine/render_loop.h"
#include "host/pad_chop.h"
#include "host/pad_files.h"
#include "instance_fixture.h"
#include "wave_fixtures.h"

namespace {

constexpr int kBlocks = 80;  // about a second of audio at 44.1 kHz

class PadFilesConcurrency : public InstanceFixture {};

TEST_F(PadFilesConcurrency, LoadsAndChopsWhileThePadsPlay) {
  std::atomic<bool> done{false};
  bool allFinite = true;
  std::thread audio([&] {
    const auto blockTime = std::chrono::microseconds(1000000 * kBlock / 44100);
    auto next = std::chrono::steady_clock::now();
    for (int block = 0; block < kBlocks; ++block) {
      render(kMaxOutputs, kBlock, true, 180.0);
      for (const auto& channel : buffers)
        for (float sample : channel) allFinite = allFinite && std::isfinite(sample);
      next += blockTime;
      std::this_thread::sleep_until(next);
    }
    done = true;
  });
  std::thread editor([&] {
    const char* files[] = {"pcm16_stereo.wav", "pcm24_extensible_stereo.wav", "float32_mono.wav"};
    for (int round = 0; !done; ++round) {
      const int pad = round % kPadCount;
      loadFileIntoPad(*instance, pad, waveFixture(files[round % 3]), -1.0f, LoadSlicing::none);
      if (round % 5 == 0) loadFileIntoPad(*instance, pad, waveFixture("pcm16_60s_markers.wav"), -1.0f, LoadSlicing::transients);
      if (round % 7 == 0) undoChop(*instance);
      if (round % 3 == 0) stepPadSound(*instance, pad, 1);
    }
  });
  audio.join();
  editor.join();
  EXPECT_TRUE(allFinite);
  for (const PadChannel& pad : instance->engine.pads) EXPECT_EQ(pad.sample.left.size(), pad.sample.right.size());
}

}  // namespace
