#include <dlfcn.h>

#include <cstring>

#include "plugin_module.h"

namespace {

// dlsym hands back an object pointer; the entry is a function.
PluginEntryProc findEntry(void* handle, const char* name) {
  void* symbol = dlsym(handle, name);
  PluginEntryProc entry = nullptr;
  static_assert(sizeof(symbol) == sizeof(entry));
  std::memcpy(&entry, &symbol, sizeof(entry));
  return entry;
}

}  // namespace

bool loadPluginModule(const std::string& path, PluginModule& module, std::string& error) {
  module = {};
  // A bare name would make dlopen search the library path instead of opening the file.
  std::string openPath = path.find('/') == std::string::npos ? "./" + path : path;
  void* handle = dlopen(openPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* reason = dlerror();
    error = "cannot load " + path + ": " + (reason ? reason : "unknown reason");
    return false;
  }
  PluginEntryProc entry = findEntry(handle, "VSTPluginMain");
  if (!entry) entry = findEntry(handle, "main");
  if (!entry) {
    dlclose(handle);
    error = path + " is not a VST 2 plug-in: it exports neither VSTPluginMain nor main";
    return false;
  }
  module.handle = handle;
  module.entry = entry;
  return true;
}

void unloadPluginModule(PluginModule& module) {
  if (module.handle) dlclose(module.handle);
  module = {};
}
