// A plug-in library loaded into this process, and its entry point.
#pragma once

#include <string>

#include "vst2/vst2.h"

struct PluginModule {
  void* handle = nullptr;  // dlopen handle or HMODULE
  PluginEntryProc entry = nullptr;
};

// Loads the library and finds "VSTPluginMain" (or the old name "main").
// On failure the module stays empty and error holds one line.
bool loadPluginModule(const std::string& path, PluginModule& module, std::string& error);
void unloadPluginModule(PluginModule& module);

// What each platform supplies: open a library (reason holds one line on failure),
// look a function up, close it.
void* openLibrary(const std::string& path, std::string& reason);
PluginEntryProc librarySymbol(void* handle, const char* name);
void closeLibrary(void* handle);
