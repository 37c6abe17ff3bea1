#include "engine/pad_edit_guard.h"

#include "host/plugin_instance.h"
#include "platform/os.h"

namespace {

// True once no render pass is running, or the audio side has been released for good.
bool waitForAudioSide(const PluginInstance& instance) {
  const std::uint64_t start = os::tickMilliseconds();
  while (instance.inRenderCount.load() > 0 && !instance.renderWaitRelease.load()) {
    if (os::tickMilliseconds() - start >= kPadEditWaitMilliseconds) return false;
    os::yieldThread();
  }
  return true;
}

}  // namespace

PadEditGuard::PadEditGuard(PluginInstance& instance, int pad) {
  if (pad < 0 || pad >= kPadCount) return;
  lock_ = std::unique_lock<std::mutex>(instance.sampleMutex);
  PadChannel& channel = instance.pads[pad];
  channel.editing.exchange(true);
  channel.sampleGeneration.fetch_add(1);
  if (!waitForAudioSide(instance)) {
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
