// Paint timings by section, written to a file in the temp folder every 30 frames while the
// environment variable KORVEL_PERF exists.
#pragma once

#include <chrono>
#include <filesystem>

constexpr int kPaintSections = 8;
constexpr int kProfiledFrames = 30;
constexpr std::size_t kLongestTempPath = 219;  // characters; a longer temp folder gets no report

struct PaintProfiler {
  bool active = false;
  std::chrono::steady_clock::time_point sectionStart;
  double seconds[kPaintSections] = {};
  int frames = 0;
  std::filesystem::path reportPath;  // korvelvesko_paint_perf.txt in the temp folder
};

// Reads KORVEL_PERF once per process.
bool paintProfilingWanted();
// Active only with a usable temp folder.
void startProfiler(PaintProfiler& profiler);
// Start of a paint.
void markPaintStart(PaintProfiler& profiler);
// End of section 0..7; the last counts a frame and writes the report every 30 frames.
void markSectionEnd(PaintProfiler& profiler, int section);
