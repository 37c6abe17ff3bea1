// --load, --chop and --library: files onto KorvelVesko's pads before the render, through the
// plug-in's own vendor-specific requests (shared/vendor_requests.h), in the order they were given.
#pragma once

#include <string>
#include <vector>

#include "hosted_plugin.h"

struct SampleAction {
  enum Kind { load, chop, library } kind = load;
  std::string text;  // the option's value as typed
};

// False with a one-line error for a malformed value or a request the plug-in did not carry out.
bool runSampleActions(const HostedPlugin& plugin, const std::vector<SampleAction>& actions, std::string& error);
