#include "hosted_plugin.h"

#include <filesystem>

#include "host_callback.h"

bool openHostedPlugin(const std::string& path, HostedPlugin& plugin, std::string& error) {
  plugin = {};
  std::error_code status;
  if (!std::filesystem::is_regular_file(path, status)) {
    error = std::filesystem::exists(path, status) ? path + " is not a file" : "no such file: " + path;
    return false;
  }
  if (!loadPluginModule(path, plugin.module, error)) return false;
  AEffect* effect = plugin.module.entry(hostCallback);
  if (!effect) {
    unloadPluginModule(plugin.module);
    error = "the plug-in in " + path + " returned no effect record";
    return false;
  }
  if (effect->magic != kEffectMagic || !effect->dispatcher) {
    unloadPluginModule(plugin.module);
    error = "the plug-in in " + path + " returned a record without the VST 2 magic or dispatcher";
    return false;
  }
  plugin.effect = effect;
  dispatch(plugin, effOpen);
  return true;
}

void closeHostedPlugin(HostedPlugin& plugin) {
  if (plugin.effect) dispatch(plugin, effClose);
  plugin.effect = nullptr;
  unloadPluginModule(plugin.module);
}

VstIntPtr dispatch(const HostedPlugin& plugin, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                   float opt) {
  return plugin.effect->dispatcher(plugin.effect, opcode, index, value, ptr, opt);
}

void startAudio(const HostedPlugin& plugin, double sampleRate, int blockSize) {
  HostTransport& transport = hostRecord().transport;
  transport.sampleRate = sampleRate;
  transport.blockSize = blockSize;
  dispatch(plugin, effSetSampleRate, 0, 0, nullptr, static_cast<float>(sampleRate));
  dispatch(plugin, effSetBlockSize, 0, blockSize);
  dispatch(plugin, effMainsChanged, 0, 1);
  dispatch(plugin, effStartProcess);
}

void stopAudio(const HostedPlugin& plugin) {
  dispatch(plugin, effStopProcess);
  dispatch(plugin, effMainsChanged, 0, 0);
}
