/*
 * Runs a list of text steps against one plug-in and turns the outcome into an exit code. Script
 * steps come first, then those from the options; the script is read before the plug-in is opened.
 * Each line is split into words, its first word is looked up in the step tables, and the step's
 * run function gets the rest. All steps share one ProbeContext, and audio is started before the
 * first and stopped after the last.
 */
#include "probe.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "probe_steps.h"
#include "song_time.h"

namespace {

constexpr double kProbeSampleRate = 44100.0;
constexpr int kProbeBlockSize = 512;

ProbeArguments words(const std::string& line) {
  ProbeArguments result;
  std::istringstream stream(line);
  std::string word;
  while (stream >> word) result.push_back(word);
  return result;
}

// Every step file's table, in the order --list prints them.
constexpr ProbeStepTable (*kStepTables[])() = {dispatcherProbeSteps, audioProbeSteps, faultProbeSteps,
                                               chunkProbeSteps};

// The returned pointer outlives the local table, which only refers to the step array. If two
// tables share a name, the earlier table wins.
const ProbeStep* findStep(const std::string& name) {
  for (auto stepTable : kStepTables) {
    const ProbeStepTable table = stepTable();
    for (size_t index = 0; index < table.count; ++index)
      if (name == table.steps[index].name) return &table.steps[index];
  }
  return nullptr;
}

void listSteps() {
  for (auto stepTable : kStepTables) {
    const ProbeStepTable table = stepTable();
    for (size_t index = 0; index < table.count; ++index) std::printf("%s\n", table.steps[index].usage);
  }
}

bool readScript(const std::string& path, std::vector<std::string>& steps) {
  std::ifstream file;
  std::istream* in = &std::cin;
  if (path != "-") {
    file.open(path);
    if (!file) return false;
    in = &file;
  }
  std::string line;
  while (std::getline(*in, line)) {
    // The line is kept whole and echoed by runStep, where a carriage return from a Windows text
    // file would upset the output.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    ProbeArguments stepWords = words(line);
    if (!stepWords.empty() && stepWords[0][0] != '#') steps.push_back(line);
  }
  return true;
}

// False when the step is unknown or malformed; the answer says why.
bool runStep(ProbeContext& context, const std::string& line) {
  ProbeArguments arguments = words(line);
  const ProbeStep* step = findStep(arguments[0]);
  std::string answer;
  bool failed = false;
  if (!step) {
    answer = "error: unknown step (korvel-host probe --list shows them)";
    failed = true;
  } else {
    arguments.erase(arguments.begin());
    answer = step->run(context, arguments, failed);
    // A step can fail with an empty answer to have its usage printed, or give its own reason.
    if (failed && answer.empty()) answer = std::string("error: usage: ") + step->usage;
  }
  std::printf("%s => %s\n", line.c_str(), answer.c_str());
  // Flushed after each step, so the answers so far are not lost if a later step brings the process
  // down.
  std::fflush(stdout);
  return !failed;
}

}  // namespace

bool probeInteger(const ProbeArguments& arguments, size_t position, long long& value) {
  return position < arguments.size() &&
         parseBoundedInt(arguments[position], -0x7FFFFFFFFFFFFFFFLL, 0x7FFFFFFFFFFFFFFFLL, value);
}

bool probeNumber(const ProbeArguments& arguments, size_t position, double& value) {
  return position < arguments.size() && parseFiniteNumber(arguments[position], value);
}

int runProbe(const ProbeOptions& options) {
  if (options.list) {
    listSteps();
    return 0;
  }
  std::vector<std::string> steps;
  if (!options.scriptPath.empty() && !readScript(options.scriptPath, steps)) {
    std::fprintf(stderr, "korvel-host: cannot read the probe script %s\n", options.scriptPath.c_str());
    return 1;
  }
  for (const std::string& step : options.steps)
    if (!words(step).empty()) steps.push_back(step);
  HostedPlugin plugin;
  std::string error;
  if (!openHostedPlugin(options.pluginPath, plugin, error)) {
    std::fprintf(stderr, "korvel-host: %s\n", error.c_str());
    return 1;
  }
  startAudio(plugin, kProbeSampleRate, kProbeBlockSize);
  ProbeContext context{plugin};
  bool allWellFormed = true;
  // runStep stands before the && so that the remaining steps still run after one has failed.
  for (const std::string& step : steps) allWellFormed = runStep(context, step) && allWellFormed;
  stopAudio(plugin);
  closeHostedPlugin(plugin);
  return allWellFormed ? 0 : 1;
}
