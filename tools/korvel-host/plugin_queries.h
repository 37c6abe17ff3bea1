// Text and pin queries answered into generous buffers: plug-ins in the wild
// write past the interface's nominal limits.
#pragma once

#include <string>

#include "hosted_plugin.h"

struct PinInfo {
  bool answered = false;  // the plug-in returned non-zero
  std::string label;
  std::string shortLabel;
  int flags = 0;
  int arrangementType = 0;
};

// The text in buffer up to its terminator, or all size bytes when it has none.
std::string terminatedText(const char* buffer, size_t size);
// The text a dispatcher call writes into ptr; empty when it writes nothing.
std::string queryText(const HostedPlugin& plugin, VstInt32 opcode, VstInt32 index = 0);
PinInfo queryPin(const HostedPlugin& plugin, VstInt32 opcode, VstInt32 index);
VstIntPtr queryCanDo(const HostedPlugin& plugin, const std::string& text);
std::string parameterName(const HostedPlugin& plugin, int index);
