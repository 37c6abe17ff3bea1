/*
 * Splits each paint into consecutive timed sections and reports their average cost. A paint start
 * sets the clock mark; each section end adds the time since that mark and moves it, so sections
 * must close in paint order. Closing the last one counts the frame, and a full batch is written
 * out, then cleared.
 */
#include "editor/paint_profiler.h"

#include <cstdio>

#include "platform/os.h"

namespace {

constexpr const char* kSectionNames[kPaintSections] = {"setup+chassis", "top ribbon",    "seq tabs",     "seq grid",
                                                       "wave+eq bay",   "pads",          "channel strip", "footer+blit"};

void writeReport(PaintProfiler& profiler) {
  std::FILE* file = std::fopen(profiler.reportPath.string().c_str(), "w");
  if (!file) return;
  double total = 0.0;
  for (int section = 0; section < kPaintSections; ++section) {
    // Mean per frame: 0.6 s gathered over 30 frames prints as 20.00 ms. The frame count is above
    // zero here because the report follows its increment.
    double ms = profiler.seconds[section] * 1000.0 / profiler.frames;
    total += ms;
    std::fprintf(file, "%-14s %7.2f\n", kSectionNames[section], ms);
  }
  std::fprintf(file, "%-14s %7.2f\n", "TOTAL", total);
  std::fclose(file);
}

}  // namespace

bool paintProfilingWanted() {
  static const bool wanted = !os::environmentVariable("KORVEL_PERF").empty();
  return wanted;
}

void startProfiler(PaintProfiler& profiler) {
  profiler = PaintProfiler{};
  std::error_code error;
  std::filesystem::path folder = std::filesystem::temp_directory_path(error);
  std::size_t length = folder.native().size();
  if (error || length < 1 || length > kLongestTempPath) return;
  profiler.reportPath = folder / "korvelvesko_paint_perf.txt";
  profiler.active = true;
}

void markPaintStart(PaintProfiler& profiler) {
  if (profiler.active) profiler.sectionStart = std::chrono::steady_clock::now();
}

void markSectionEnd(PaintProfiler& profiler, int section) {
  if (!profiler.active || section < 0 || section >= kPaintSections) return;
  auto now = std::chrono::steady_clock::now();
  profiler.seconds[section] += std::chrono::duration<double>(now - profiler.sectionStart).count();
  profiler.sectionStart = now;
  // The short circuit matters: frames only goes up when the last section closes.
  if (section != kPaintSections - 1 || ++profiler.frames < kProfiledFrames) return;
  writeReport(profiler);
  for (double& seconds : profiler.seconds) seconds = 0.0;
  profiler.frames = 0;
}
