/*
 * Prints one finished render either as text for reading or as JSON for programs. Both forms take
 * the duration and speed from the same two helpers, so their figures agree, and both read only the
 * result and the host's record, so the plug-in may already be closed.
 */
#include "render_report.h"

#include <cstdio>

#include "json_writer.h"

namespace {

double durationSeconds(const RenderResult& result) { return static_cast<double>(result.frames) / result.sampleRate; }

// Zero wall time (a tiny render) has no meaningful multiple.
double realTimeFactor(const RenderResult& result) {
  // Four seconds of audio rendered in 0.05 s give 80.
  return result.wallSeconds > 0.0 ? durationSeconds(result) / result.wallSeconds : 0.0;
}

}  // namespace

void printRenderText(const RenderResult& result, const HostRecord& host, bool printAutomation) {
  // An empty path means that no file was written, so the channel count and sample format are left
  // out.
  if (result.outputPath.empty())
    std::printf("rendered %.3f s, %lld frames at %.0f Hz\n", durationSeconds(result), result.frames, result.sampleRate);
  else
    std::printf("wrote %s: %.3f s, %lld frames at %.0f Hz, %zu channels, 32-bit float\n", result.outputPath.c_str(),
                durationSeconds(result), result.frames, result.sampleRate, result.channels.size());
  for (size_t channel = 0; channel < result.channels.size(); ++channel) {
    const ChannelLevels& levels = result.channels[channel];
    double rms = rmsLevel(levels);
    std::printf("channel %2zu: peak %9.6f (%7s dBFS)  rms %9.6f (%7s dBFS)", channel + 1, levels.peak,
                decibelText(levels.peak).c_str(), rms, decibelText(rms).c_str());
    // Shown only when there are such samples, whereas the JSON form has the count for each
    // channel, 0 included.
    if (levels.nonFinite) std::printf("  %llu NON-FINITE samples", static_cast<unsigned long long>(levels.nonFinite));
    std::printf("\n");
  }
  std::printf("speed: %.1fx real time (%.3f s)\n", realTimeFactor(result), result.wallSeconds);
  printOnsetsText(result.onsets);
  // Returning here works only as long as the automation list is the last part of the text.
  if (!printAutomation) return;
  std::printf("automation notifications: %zu\n", host.automation.size());
  for (const AutomationRecord& record : host.automation)
    std::printf("  automate %d = %.6f\n", record.index, static_cast<double>(record.value));
}

void printRenderJson(const RenderResult& result, const HostRecord& host, bool printAutomation) {
  JsonWriter json;
  jsonBeginObject(json);
  jsonTextField(json, "output", result.outputPath);
  jsonIntegerField(json, "frames", result.frames);
  jsonRealField(json, "sampleRate", result.sampleRate);
  jsonRealField(json, "seconds", durationSeconds(result));
  jsonRealField(json, "realTimeFactor", realTimeFactor(result));
  jsonKey(json, "channels");
  jsonBeginArray(json);
  // Channels carry no number here: the position in the array identifies them, from 0, while the
  // text form counts from 1.
  for (const ChannelLevels& levels : result.channels) {
    jsonBeginObject(json);
    jsonRealField(json, "peak", levels.peak);
    jsonRealField(json, "rms", rmsLevel(levels));
    jsonIntegerField(json, "nonFinite", static_cast<long long>(levels.nonFinite));
    jsonEndObject(json);
  }
  jsonEndArray(json);
  if (!result.onsets.empty()) writeOnsetsJson(json, result.onsets);
  // When asked for, the key appears even if nothing was recorded, with an empty array; otherwise
  // it is absent.
  if (printAutomation) {
    jsonKey(json, "automation");
    jsonBeginArray(json);
    for (const AutomationRecord& record : host.automation) {
      jsonBeginObject(json);
      jsonIntegerField(json, "index", record.index);
      jsonRealField(json, "value", static_cast<double>(record.value));
      jsonEndObject(json);
    }
    jsonEndArray(json);
  }
  jsonEndObject(json);
  // Comes last, after every object and array has been closed.
  jsonFinish(json);
}
