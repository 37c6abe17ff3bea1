// `editor`: opens the plug-in's editor in a window of our own while the plug-in plays in real time,
// clicks into it and captures it at given times, and reports what the host saw.
#pragma once

#include <string>
#include <vector>

struct TimedCapture {
  double seconds;
  std::string path;  // .png or .bmp
};

struct TimedClick {
  double seconds;
  int x, y;  // editor window pixels
};

// A window message sent straight to an editor, arguments as a host or the system might pass them.
struct TimedMessage {
  double seconds;
  unsigned message;
  long long wParam, lParam;
  int instance;  // 0-based: whose editor
};

struct EditorOptions {
  std::string pluginPath;
  double seconds = 2.0;  // how long messages are pumped while the plug-in plays
  double tempo = 120.0;
  bool playing = false;
  int program = -1;
  std::vector<std::string> notes;
  std::vector<TimedCapture> captures;
  std::vector<TimedClick> clicks;
  std::vector<TimedMessage> messages;
  int instances = 1;                // plug-in instances with an editor open each
  double closeFirstAt = -1.0;       // when >= 0: the first instance's editor closes then
  int cycles = 0;                   // editor open and close cycles before the run
  bool destroyParentFirst = false;  // at the end, the parent window goes before effEditClose
  int timedPaints = 0;              // full paints and idle timer ticks timed after the run
  bool unownedFrame = false;        // the frame stands alone, as a host's main window does
};

// Exit status 0 with a JSON report on standard output; 1 with a one-line error.
int runEditor(const EditorOptions& options);
