// What `editor` saw: the timed events, the plug-in's graphics objects and paint times, as JSON.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct CaptureRecord {
  std::string path;
  int width = 0, height = 0;
};

struct EventRecord {
  double time = 0.0;
  std::vector<CaptureRecord> captures;
  bool click = false;
  int x = 0, y = 0;
  int frameWidth = 0, frameHeight = 0;
  bool frameVisible = false;
  bool editorVisible = false;
  bool closedFirst = false;
  int objects = 0;
  bool messageSent = false;
  unsigned message = 0;
  long long answer = 0;
};

struct SessionReport {
  std::vector<std::pair<int, int>> cycles;  // objects while open, after closing
  int objectsOpen = -1;
  std::vector<EventRecord> events;
  int objectsAfterClose = 0;
  std::vector<double> paintMs, idleTickMs;  // timed after the run
};

// The report on standard output; `levels` are the first instance's output peaks per window.
void printEditorReport(const SessionReport& report, const std::vector<float>& levels, double levelWindowSeconds);
