// What a caught fault does to the instance it happened in.
#include "engine/pad_edit_guard.h"
#include "host/plugin_instance.h"
#include "shared/entry_points.h"

void tripInstance(void* instanceObject, ShieldedEntry entry) {
  auto* instance = static_cast<PluginInstance*>(instanceObject);
  if (!instance) return;
  Engine& engine = instance->engine;
  engine.shieldFaulted.store(true);
  instance->host.shieldTripped.store(true);
  // Only the faulting call's own pass is closed: another thread's live pass must stay counted, or
  // a sample writer could free a buffer a voice is still reading.
  if (entry == ShieldedEntry::midiEvents) abandonAudioPass(engine, AudioPass::midiEvents);
  if (entry == ShieldedEntry::audio) {
    abandonAudioPass(engine, AudioPass::render);
    // Every later block is silenced before it renders, so sample writers need never wait again.
    engine.renderWaitRelease.exchange(true);
  }
}
