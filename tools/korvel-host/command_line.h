// The command line of korvel-host: a subcommand, the plug-in path, options.
#pragma once

#include <string>

#include "editor_session.h"
#include "probe.h"
#include "render.h"

enum class CommandKind { help, info, render, probe, editor };

struct InfoOptions {
  std::string pluginPath;
  bool json = false;
};

struct Command {
  CommandKind kind = CommandKind::help;
  InfoOptions info;
  RenderOptions render;
  ProbeOptions probe;
  EditorOptions editor;
};

// False with a one-line error for anything malformed.
bool parseCommandLine(int argc, char** argv, Command& command, std::string& error);
void printUsage();
