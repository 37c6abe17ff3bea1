// korvel-host: loads one VST 2 plug-in and runs one subcommand on it.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "command_line.h"
#include "effect_info.h"
#include "hosted_plugin.h"
#include "info_report.h"
#include "utf8_text.h"

namespace {

int runInfo(const InfoOptions& options) {
  HostedPlugin plugin;
  std::string error;
  if (!openHostedPlugin(options.pluginPath, plugin, error)) {
    std::fprintf(stderr, "korvel-host: %s\n", error.c_str());
    return 1;
  }
  EffectInfo info = gatherEffectInfo(plugin);
  closeHostedPlugin(plugin);
  if (options.json)
    printInfoJson(info);
  else
    printInfoText(info);
  return 0;
}

int runCommand(const Command& command) {
  switch (command.kind) {
    case CommandKind::info: return runInfo(command.info);
    case CommandKind::render: return runRender(command.render);
    case CommandKind::probe: return runProbe(command.probe);
    case CommandKind::editor: return runEditor(command.editor);
    case CommandKind::help: printUsage(); return 0;
  }
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> arguments = utf8Arguments(argc, argv);
  std::vector<char*> words;
  for (std::string& argument : arguments) words.push_back(argument.data());
  Command command;
  std::string error;
  if (!parseCommandLine(argc, words.data(), command, error)) {
    std::fprintf(stderr, "korvel-host: %s\n", error.c_str());
    return 2;
  }
  // Out of memory or a library failure in the host itself: still one line.
  try {
    return runCommand(command);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "korvel-host: %s\n", failure.what());
    return 1;
  }
}
