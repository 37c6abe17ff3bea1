/*
 * Keeps a pad's sample from being rewritten while the audio side is using it. Audio passes raise
 * and lower a shared count; a PadEditGuard takes the mutex, marks the pad as editing and then
 * waits for that count to reach zero. If either wait fails, channel_ stays null and the destructor
 * leaves the pad alone.
 */
#include "engine/pad_edit_guard.h"

#include <chrono>
#include <thread>
#include <utility>

#include "engine/engine.h"
#include "platform/os.h"

namespace {

// True once no render pass is running, or the audio side has been released for good.
bool waitForAudioSide(const Engine& engine) {
  const std::uint64_t start = os::tickMilliseconds();
  while (engine.inRenderCount.load() > 0 && !engine.renderWaitRelease.load()) {
    if (os::tickMilliseconds() - start >= kPadEditWaitMilliseconds) return false;
    os::yieldThread();
  }
  return true;
}

std::atomic<bool>& passFlag(Engine& engine, AudioPass pass) { return engine.passOpen[static_cast<int>(pass)]; }

}  // namespace

void enterAudioPass(Engine& engine, AudioPass pass) {
  engine.inRenderCount.fetch_add(1);
  passFlag(engine, pass).store(true);
}

void leaveAudioPass(Engine& engine, AudioPass pass) {
  passFlag(engine, pass).store(false);
  engine.inRenderCount.fetch_sub(1);
}

void abandonAudioPass(Engine& engine, AudioPass pass) {
  // The exchange tells whether the pass was still open, so a pass already closed is not subtracted
  // twice.
  if (passFlag(engine, pass).exchange(false)) engine.inRenderCount.fetch_sub(1);
}

// Polled rather than blocked on: a holder that faults never wakes a blocked waiter.
bool lockSampleMutex(Engine& engine, std::unique_lock<std::mutex>& lock) {
  lock = std::unique_lock<std::mutex>(engine.sampleMutex, std::defer_lock);
  std::uint64_t start = os::tickMilliseconds();
  while (!lock.try_lock()) {
    // The clock restarts on each try until a fault is seen, so the 200 ms run from the fault and
    // not from the start of the wait.
    if (!engine.shieldFaulted.load()) start = os::tickMilliseconds();
    else if (os::tickMilliseconds() - start >= kPadEditWaitMilliseconds) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

PadEditGuard::PadEditGuard(Engine& engine, int pad) : PadEditGuard(engine, pad, std::unique_lock<std::mutex>()) {}

PadEditGuard::PadEditGuard(Engine& engine, int pad, std::unique_lock<std::mutex> held) {
  if (pad < 0 || pad >= kPadCount) return;
  lock_ = std::move(held);
  if (!lock_.owns_lock() && !lockSampleMutex(engine, lock_)) return;
  PadChannel& channel = engine.pads[pad];
  channel.editing.exchange(true);
  channel.sampleGeneration.fetch_add(1);
  if (!waitForAudioSide(engine)) {
    channel.editing.exchange(false);
    lock_.unlock();
    return;
  }
  channel_ = &channel;
}

PadEditGuard::~PadEditGuard() {
  if (!channel_) return;
  // With the bump on entry, a finished edit moves the generation from 4 to 6. lock_ is released
  // after this body, so editing falls while the mutex is still held.
  channel_->sampleGeneration.fetch_add(1);
  channel_->editing.exchange(false);
}
