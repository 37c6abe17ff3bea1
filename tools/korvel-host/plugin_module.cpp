/*
 * Opens a plug-in library and finds its entry point through the platform functions, closing the
 * library again when neither entry name is exported.
 */
#include "plugin_module.h"

bool loadPluginModule(const std::string& path, PluginModule& module, std::string& error) {
  // Resetting does not close a library, so a module still loaded must go through
  // unloadPluginModule first.
  module = {};
  std::string reason;
  void* handle = openLibrary(path, reason);
  if (!handle) {
    error = "cannot load " + path + ": " + reason;
    return false;
  }
  PluginEntryProc entry = librarySymbol(handle, "VSTPluginMain");
  if (!entry) entry = librarySymbol(handle, "main");
  if (!entry) {
    closeLibrary(handle);
    error = path + " is not a VST 2 plug-in: it exports neither VSTPluginMain nor main";
    return false;
  }
  module.handle = handle;
  module.entry = entry;
  return true;
}

void unloadPluginModule(PluginModule& module) {
  if (module.handle) closeLibrary(module.handle);
  module = {};
}
