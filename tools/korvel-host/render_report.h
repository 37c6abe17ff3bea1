// What `render` prints: length, levels per channel, speed, automation.
#pragma once

#include <string>
#include <vector>

#include "channel_levels.h"
#include "host_callback.h"
#include "onset_report.h"

struct RenderResult {
  std::string outputPath;
  long long frames = 0;
  double sampleRate = 0.0;
  double wallSeconds = 0.0;
  std::vector<ChannelLevels> channels;
  std::vector<PairOnsets> onsets;  // empty unless asked for
};

void printRenderText(const RenderResult& result, const HostRecord& host, bool printAutomation);
void printRenderJson(const RenderResult& result, const HostRecord& host, bool printAutomation);
