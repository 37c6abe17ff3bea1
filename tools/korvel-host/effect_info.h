// Everything `info` reports about a plug-in, gathered once.
#pragma once

#include <string>
#include <vector>

#include "plugin_queries.h"

struct ParameterInfo {
  std::string name;
  std::string label;
  std::string display;
  float value = 0.0f;
};

struct CanDoAnswer {
  std::string text;
  long long answer = 0;  // 1 yes, 0 don't know, -1 no
};

struct EffectInfo {
  std::string effectName;
  std::string vendor;
  std::string product;
  long long vendorVersion = 0;
  int magic = 0;
  int uniqueID = 0;
  int version = 0;
  int flags = 0;
  int numInputs = 0;
  int numOutputs = 0;
  int numParams = 0;
  int numPrograms = 0;
  int initialDelay = 0;
  long long category = 0;
  long long vstVersion = 0;
  int currentProgram = 0;
  std::vector<std::string> programNames;
  std::vector<ParameterInfo> parameters;
  std::vector<PinInfo> inputs;
  std::vector<PinInfo> outputs;
  std::vector<CanDoAnswer> canDo;
};

EffectInfo gatherEffectInfo(const HostedPlugin& plugin);

// The four characters of a unique ID; unprintable bytes as '.'.
std::string fourCharText(int code);
std::string categoryName(long long category);
// The names of the set flag bits, separated by spaces.
std::string flagNames(int flags);
