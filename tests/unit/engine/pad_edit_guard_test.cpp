/*
 * Checks how an editor thread changes a pad while the audio side may be reading it. A PadEditGuard
 * takes the engine's sampleMutex, raises the pad's editing flag, steps its sampleGeneration and
 * waits for inRenderCount to fall to zero, giving up after about 200 ms. selectKit() and
 * synthesizePad() are run against the same counters to see that a refused commit leaves the pad
 * alone. The audio side is played either by setting the counters by hand or by small threads that
 * count themselves in and out. The last tests cover a mutex held by another thread and passes that
 * are abandoned midway.
 */
#include "engine/pad_edit_guard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/editor_strikes.h"
#include "host/kit_selection.h"
#include "host/plugin_instance.h"
#include "kits/pad_synthesis.h"

namespace {

using Clock = std::chrono::steady_clock;

// Fractions are cut off, so 199.9 ms reads as 199; the bounds in the tests leave room for that.
long long millisecondsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// True when another thread can take the mutex right now.
bool mutexIsFree(std::mutex& mutex) {
  bool free = false;
  // The probe needs its own thread: calling try_lock on a std::mutex that the calling thread
  // already holds is undefined. The join also makes the plain bool readable afterwards.
  std::thread probe([&] {
    if (mutex.try_lock()) {
      free = true;
      mutex.unlock();
    }
  });
  probe.join();
  return free;
}

class PadEditGuardTest : public ::testing::Test {
 protected:
  std::unique_ptr<PluginInstance> instance = std::make_unique<PluginInstance>();
  PadChannel& pad(int index) { return instance->engine.pads[index]; }
};

TEST_F(PadEditGuardTest, HoldsTheMutexAndRaisesEditingWhileInScope) {
  const std::uint32_t before = pad(3).sampleGeneration.load();
  {
    PadEditGuard guard(instance->engine, 3);
    ASSERT_TRUE(guard.acquired());
    EXPECT_TRUE(pad(3).editing.load());
    // The generation steps once when the guard takes the pad and once more when it lets go, so a
    // full edit adds two.
    EXPECT_EQ(pad(3).sampleGeneration.load(), before + 1);
    EXPECT_FALSE(mutexIsFree(instance->engine.sampleMutex));
    EXPECT_FALSE(pad(2).editing.load());
  }
  EXPECT_FALSE(pad(3).editing.load());
  EXPECT_EQ(pad(3).sampleGeneration.load(), before + 2);
  EXPECT_TRUE(mutexIsFree(instance->engine.sampleMutex));
}

TEST_F(PadEditGuardTest, GivesUpAfter200MillisecondsOfABusyAudioSide) {
  // No thread stands behind this count, so it never falls and the guard has to use up its whole
  // wait.
  instance->engine.inRenderCount.store(1);
  const std::uint32_t before = pad(0).sampleGeneration.load();
  const Clock::time_point start = Clock::now();
  {
    PadEditGuard guard(instance->engine, 0);
    EXPECT_FALSE(guard.acquired());
    EXPECT_GE(millisecondsSince(start), 195);  // the guard counts whole milliseconds
    EXPECT_LT(millisecondsSince(start), 2000);
    // Checked while the guard is still in scope: a guard that fails undoes its flag and its lock
    // at once, not in its destructor.
    EXPECT_FALSE(pad(0).editing.load());
    EXPECT_TRUE(mutexIsFree(instance->engine.sampleMutex));
  }
  // Only the first increment: the failed guard never releases as a commit.
  EXPECT_EQ(pad(0).sampleGeneration.load(), before + 1);
  EXPECT_FALSE(pad(0).editing.load());
}

TEST_F(PadEditGuardTest, ReleasedAudioSideIsNotWaitedFor) {
  instance->engine.inRenderCount.store(1);
  instance->engine.renderWaitRelease.store(true);
  const Clock::time_point start = Clock::now();
  PadEditGuard guard(instance->engine, 5);
  EXPECT_TRUE(guard.acquired());
  // Well under the 200 ms limit, so a guard that waited in spite of the release would be noticed.
  EXPECT_LT(millisecondsSince(start), 100);
}

TEST_F(PadEditGuardTest, PadOutsideTheRangeIsNeverAcquired) {
  // One below the first pad, one past the last, and far outside.
  for (int index : {-1, 16, 1000}) {
    PadEditGuard guard(instance->engine, index);
    EXPECT_FALSE(guard.acquired());
    EXPECT_TRUE(mutexIsFree(instance->engine.sampleMutex));
  }
}

TEST_F(PadEditGuardTest, TimedOutCommitLeavesThePadAsItWas) {
  selectKit(*instance, 0);
  PadChannel& kick = pad(0);
  // Changed after the kit was loaded, so that the comparison below covers the pad's settings as
  // well as its sample.
  kick.volume = 0.4f;
  const std::vector<float> before = kick.sample.left;
  instance->engine.inRenderCount.store(1);
  synthesizePad(*instance, 0, 131);
  instance->engine.inRenderCount.store(0);
  EXPECT_EQ(kick.sample.left, before);
  EXPECT_EQ(kick.sample.name, "BD: 808 Sub Boom");
  EXPECT_EQ(kick.volume, 0.4f);
  EXPECT_EQ(instance->padKit[0], 0);
}

TEST_F(PadEditGuardTest, SelectKitKeepsTheNewCurrentKitWhenCommitsFail) {
  selectKit(*instance, 0);
  instance->engine.inRenderCount.store(1);
  instance->engine.renderWaitRelease.store(false);
  // One pad's worth of waiting is enough to show the rule; bound the test by releasing midway.
  std::thread release([&] {
    // Long enough for pad 0 to use up its 200 ms, and far short of the 3.2 seconds that sixteen
    // waits in a row would take.
    std::this_thread::sleep_for(std::chrono::milliseconds(450));
    instance->engine.renderWaitRelease.store(true);
  });
  selectKit(*instance, 131);
  release.join();
  // The current kit changes even though some pads still hold the old one; padKit tells which kit
  // each pad really has.
  EXPECT_EQ(instance->currentKit, 131);
  EXPECT_EQ(instance->padKit[0], 0);   // timed out while the audio side was busy
  EXPECT_EQ(instance->padKit[15], 131);  // committed after the release
}

// A render-like pass: counted in, reads every pad not being edited, counted out.
struct RenderLoop {
  PluginInstance& instance;
  std::atomic<bool> stop{false};
  std::atomic<int> passes{0};
  // Plain fields written by the render thread, so they may be read only after that thread has been
  // joined.
  bool sizesAgreed = true;
  double checksum = 0.0;

  void run() {
    while (!stop.load()) {
      // The pass counts itself in before it looks at the editing flags. An editor that raises a
      // flag too late for this pass then still finds the count above zero and waits.
      instance.engine.inRenderCount.fetch_add(1);
      for (PadChannel& channel : instance.engine.pads) {
        if (channel.editing.load()) continue;
        const PadSample& sample = channel.sample;
        // A sample caught halfway through its replacement could show channels of different length.
        // The result is accumulated, so one mismatch is kept to the end.
        sizesAgreed &= sample.left.size() == sample.right.size();
        for (std::size_t i = 0; i < sample.left.size(); i += 997) checksum += sample.left[i] + sample.right[i];
      }
      instance.engine.inRenderCount.fetch_sub(1);
      passes.fetch_add(1);
      std::this_thread::yield();
    }
  }
};

// One render pass on its own thread that stays counted in for `length`;
// constructed once the pass is inside.
class HeldRenderPass {
 public:
  HeldRenderPass(PluginInstance& instance, std::chrono::milliseconds length)
      : audio_([this, &instance, length] {
          instance.engine.inRenderCount.fetch_add(1);
          inside_.store(true);
          std::this_thread::sleep_for(length);
          instance.engine.inRenderCount.fetch_sub(1);
        }) {
    while (!inside_.load()) std::this_thread::yield();
  }
  // Has to be called before the object goes away: there is no destructor that joins, and
  // destroying a joinable std::thread ends the program.
  void join() { audio_.join(); }

 private:
  // Declared before the thread because members are initialised in this order. The other way round,
  // the thread could set the flag first and the initialiser then clear it, leaving the constructor
  // waiting forever.
  std::atomic<bool> inside_{false};
  std::thread audio_;
};

TEST_F(PadEditGuardTest, ConcurrencyKitChangesWhileRendering) {
  selectKit(*instance, 0);
  RenderLoop render{*instance};
  std::thread audio([&] { render.run(); });
  for (int kit : {1, 64, 200, 319, 27}) selectKit(*instance, kit);
  render.stop.store(true);
  audio.join();
  EXPECT_TRUE(render.sizesAgreed);
  EXPECT_GT(render.passes.load(), 0);
  // 27 is the last kit of the loop, so a single commit that had timed out there would leave its
  // pad on another number.
  for (int p = 0; p < kPadCount; ++p) EXPECT_EQ(instance->padKit[p], 27) << p;
  // The product is about 8643.6, cut to 8643 frames.
  EXPECT_EQ(instance->engine.pads[0].sample.left.size(), static_cast<std::size_t>(0.28f * 0.70f * 44100.0f));
}

TEST_F(PadEditGuardTest, ConcurrencyPassBlockedPastTheLimitMakesTheCommitGiveUp) {
  selectKit(*instance, 0);
  // Outlasts the 200 ms limit by a wide margin, so the commit gives up while the pass is still
  // inside.
  HeldRenderPass audio(*instance, std::chrono::milliseconds(350));
  synthesizePad(*instance, 1, 131);
  EXPECT_EQ(instance->padKit[1], 0);
  EXPECT_EQ(instance->engine.pads[1].sample.name, "SD: 808 Trap Snap");
  audio.join();
  // The same call succeeds once the pass is gone, so a timeout leaves nothing behind that blocks
  // later edits.
  synthesizePad(*instance, 1, 131);
  EXPECT_EQ(instance->padKit[1], 131);
  EXPECT_EQ(instance->engine.pads[1].sample.name, "SD: 12-Bit Boom Smack");
}

TEST_F(PadEditGuardTest, ConcurrencyShortPassIsWaitedOut) {
  selectKit(*instance, 0);
  HeldRenderPass audio(*instance, std::chrono::milliseconds(50));
  synthesizePad(*instance, 2, 5);
  // The commit came only once the pass had left; a clock would make this depend on scheduling.
  EXPECT_EQ(instance->engine.inRenderCount.load(), 0);
  audio.join();
  EXPECT_EQ(instance->padKit[2], 5);
}

}  // namespace

// Another thread holds sampleMutex until released, as a call that faulted inside a guard would.
class HeldSampleMutex {
 public:
  explicit HeldSampleMutex(PluginInstance& instance)
      : holder_([this, &instance] {
          std::lock_guard<std::mutex> lock(instance.engine.sampleMutex);
          held_.store(true);
          while (!release_.load()) std::this_thread::yield();
        }) {
    while (!held_.load()) std::this_thread::yield();
  }
  // Setting the flag twice does no harm, so this also works after releaseAfter().
  ~HeldSampleMutex() {
    release_.store(true);
    holder_.join();
  }
  void releaseAfter(std::chrono::milliseconds delay) {
    std::this_thread::sleep_for(delay);
    release_.store(true);
  }

 private:
  std::atomic<bool> held_{false};
  std::atomic<bool> release_{false};
  std::thread holder_;
};

TEST_F(PadEditGuardTest, ConcurrencyMutexHeldPastACaughtFaultIsRefusedNotWaitedFor) {
  HeldSampleMutex holder(*instance);
  // The holder keeps the mutex until the end of the test, so a guard that waited here would hang.
  instance->engine.shieldFaulted.store(true);
  const std::uint32_t before = pad(4).sampleGeneration.load();
  {
    PadEditGuard guard(instance->engine, 4);
    EXPECT_FALSE(guard.acquired());
  }
  // Unlike after a timeout, not even the first increment happens: the refusal comes before the pad
  // is touched.
  EXPECT_EQ(pad(4).sampleGeneration.load(), before);
  EXPECT_FALSE(pad(4).editing.load());
  triggerPadLocked(instance->engine, 4, VoiceStart{}, 0.0f, 0.0);
  EXPECT_EQ(pad(4).editorStrikes.written.load(), 0u);  // dropped, the editor thread goes on
}

TEST_F(PadEditGuardTest, ConcurrencyMutexHeldLongerThanTheWaitIsWaitedForWithoutAFault) {
  HeldSampleMutex holder(*instance);
  // The release needs its own thread because the guard's constructor blocks this one. 450 ms is
  // past the 200 ms limit, which therefore applies to the render count and not to the mutex.
  std::thread release([&] { holder.releaseAfter(std::chrono::milliseconds(450)); });
  PadEditGuard guard(instance->engine, 4);
  EXPECT_TRUE(guard.acquired());
  release.join();
}

TEST_F(PadEditGuardTest, AbandonedPassClosesOnlyItsOwnCount) {
  Engine& engine = instance->engine;
  enterAudioPass(engine, AudioPass::midiEvents);
  enterAudioPass(engine, AudioPass::render);
  // Two passes are open, so the count goes from 2 to 1 and the MIDI pass stays counted in.
  abandonAudioPass(engine, AudioPass::render);
  EXPECT_EQ(engine.inRenderCount.load(), 1);
  abandonAudioPass(engine, AudioPass::render);  // already closed: nothing more
  EXPECT_EQ(engine.inRenderCount.load(), 1);
  leaveAudioPass(engine, AudioPass::midiEvents);
  abandonAudioPass(engine, AudioPass::midiEvents);  // left normally before the fault
  EXPECT_EQ(engine.inRenderCount.load(), 0);
}
