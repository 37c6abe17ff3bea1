// `probe`: runs named steps against one open plug-in and prints
// "STEP => ANSWER" per step, in order, so steps can build on each other.
#pragma once

#include <string>
#include <vector>

struct ProbeOptions {
  std::string pluginPath;
  std::string scriptPath;  // one step per line; "-" reads standard input
  std::vector<std::string> steps;
  bool list = false;  // print the steps and their usage
};

int runProbe(const ProbeOptions& options);
