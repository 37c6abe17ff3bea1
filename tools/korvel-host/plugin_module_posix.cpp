#include <dlfcn.h>

#include <cstring>

#include "plugin_module.h"

// dlsym hands back an object pointer; the entry is a function.
PluginEntryProc librarySymbol(void* handle, const char* name) {
  void* symbol = dlsym(handle, name);
  PluginEntryProc entry = nullptr;
  static_assert(sizeof(symbol) == sizeof(entry));
  std::memcpy(&entry, &symbol, sizeof(entry));
  return entry;
}

void* openLibrary(const std::string& path, std::string& reason) {
  // A bare name would make dlopen search the library path instead of opening the file.
  std::string openPath = path.find('/') == std::string::npos ? "./" + path : path;
  void* handle = dlopen(openPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* text = dlerror();
    reason = text ? text : "unknown reason";
  }
  return handle;
}

void closeLibrary(void* handle) { dlclose(handle); }
