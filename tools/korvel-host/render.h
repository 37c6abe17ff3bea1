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
  int randomBlockLow = 0, randomBlockHigh = 0;  // block sizes drawn from this range while randomBlockHigh > 0
  double startBar = 1.0;                        // where the transport starts; bar 1 is the song's start
  double loopStartBar = 0.0, loopEndBar = 0.0;  // bar positions; a loop while loopEndBar > loopStartBar
  bool songPosition = true;                     // false: time information without a musical position
  bool onsets = false;                          // report the hits on every output pair
  int program = -1;  // -1: leave the plug-in's own
  std::string stateIn;   // a state chunk to apply after the program
  std::string stateOut;  // where the chunk goes after rendering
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
