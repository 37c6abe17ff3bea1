/*
 * Gives the editor raw pointers into its PluginInstance and two plain functions that get the
 * instance back by casting the untyped context pointer set beside them.
 */
#include "host/editor_link.h"

#include "host/plugin_instance.h"
#include "host/state_chunk.h"
#include "resilience/crash_vault.h"

namespace {

bool sizeHostWindow(void* context, int width, int height) {
  auto& instance = *static_cast<PluginInstance*>(context);
  // The effect record is linked only after the instance has been built, so a size request before
  // then is answered with false.
  if (!instance.host.hostCallback || !instance.host.effect) return false;
  return instance.host.hostCallback(instance.host.effect, audioMasterSizeWindow, width, height, nullptr, 0.0f) != 0;
}

void saveInstanceSession(void* context) {
  auto& instance = *static_cast<PluginInstance*>(context);
  std::string text;
  buildStateChunk(instance, text);
  saveSession(text);
}

}  // namespace

void linkEditor(PluginInstance& instance) {
  EditorLink& link = instance.editor.link;
  link.engine = &instance.engine;
  link.parameters = instance.params;
  link.currentKit = &instance.currentKit;
  link.sizeWindow = sizeHostWindow;
  link.saveSession = saveInstanceSession;
  link.context = &instance;
}
