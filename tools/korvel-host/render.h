// `render`: plays a plug-in offline into a WAV file and measures what came out.
#pragma once

#include <string>
#include <vector>

#include "sample_actions.h"

struct RenderOptions {
  std::string pluginPath;
  std::string outputPath;
  std::string seconds;  // song times as typed; resolved once the tempo is known
  std::string bars;
  double tempo = 120.0;
  bool playing = false;
  bool timeInfo = true;
  double sampleRate = 44100.0;
  int blockSize = 512;
  int program = -1;  // -1: leave the plug-in's own
  std::vector<std::string> notes;
  std::vector<std::string> parameterSettings;
  std::vector<std::string> automationPoints;
  std::vector<SampleAction> sampleActions;  // --load, --chop, --library in the order given
  bool allOutputs = false;
  bool printAutomation = false;
  bool json = false;
};

constexpr double kDefaultRenderSeconds = 4.0;

// Exit status: 0 on success, 1 with a one-line error on stderr.
int runRender(const RenderOptions& options);
