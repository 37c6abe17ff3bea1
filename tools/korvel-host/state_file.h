// A plug-in's saved state as a file: the bytes effGetChunk hands out, and back in through
// effSetChunk, so a state can be saved, edited by hand and rendered again.
#pragma once

#include <string>

#include "hosted_plugin.h"

// The plug-in's chunk; false when it keeps none (no effFlagsProgramChunks, or no bytes).
bool pluginChunk(const HostedPlugin& plugin, std::string& bytes, std::string& error);
// effSetChunk with the bytes; false when the plug-in refuses them.
bool setPluginChunk(const HostedPlugin& plugin, std::string& bytes, std::string& error);

bool loadStateFile(const HostedPlugin& plugin, const std::string& path, std::string& error);
bool saveStateFile(const HostedPlugin& plugin, const std::string& path, std::string& error);
bool readWholeFile(const std::string& path, std::string& bytes, std::string& error);
