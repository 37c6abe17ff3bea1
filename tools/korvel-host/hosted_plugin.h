// A plug-in opened the way a host opens it, and the calls every subcommand makes.
#pragma once

#include <string>

#include "plugin_module.h"
#include "vst2/vst2.h"

struct HostedPlugin {
  PluginModule module;
  AEffect* effect = nullptr;
};

// Loads the library, calls its entry point with our callback, checks the
// effect record and sends effOpen. On failure nothing stays loaded.
bool openHostedPlugin(const std::string& path, HostedPlugin& plugin, std::string& error);
// effClose and unload; the effect record is not touched after effClose.
void closeHostedPlugin(HostedPlugin& plugin);

VstIntPtr dispatch(const HostedPlugin& plugin, VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0,
                   void* ptr = nullptr, float opt = 0.0f);
// Sample rate, block size, mains on and start of processing, in the order hosts use.
void startAudio(const HostedPlugin& plugin, double sampleRate, int blockSize);
void stopAudio(const HostedPlugin& plugin);
