#include "engine/pad_edit_guard.h"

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

}  // namespace

PadEditGuard::PadEditGuard(Engine& engine, int pad)
    : PadEditGuard(engine, pad, std::unique_lock<std::mutex>(engine.sampleMutex, std::defer_lock)) {}

PadEditGuard::PadEditGuard(Engine& engine, int pad, std::unique_lock<std::mutex> held) {
  if (pad < 0 || pad >= kPadCount) return;
  lock_ = std::move(held);
  if (!lock_.owns_lock()) lock_.lock();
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
  channel_->sampleGeneration.fetch_add(1);
  channel_->editing.exchange(false);
}
