// The named steps of `probe`: calls a normal host never makes (null pointers,
// out-of-range indexes, odd output arrays, malformed event lists), each
// answering with one line of text a test can compare.
#pragma once

#include <string>
#include <vector>

#include "hosted_plugin.h"

struct ProbeContext {
  HostedPlugin& plugin;
};

using ProbeArguments = std::vector<std::string>;

struct ProbeStep {
  const char* name;
  const char* usage;
  // Returns the answer; sets failed for a malformed step (an empty answer
  // then prints the usage).
  std::string (*run)(ProbeContext& context, const ProbeArguments& arguments, bool& failed);
};

struct ProbeStepTable {
  const ProbeStep* steps;
  size_t count;
};

ProbeStepTable dispatcherProbeSteps();
ProbeStepTable audioProbeSteps();
ProbeStepTable faultProbeSteps();
ProbeStepTable chunkProbeSteps();

// Helpers the step files share.
bool probeInteger(const ProbeArguments& arguments, size_t position, long long& value);
bool probeNumber(const ProbeArguments& arguments, size_t position, double& value);
