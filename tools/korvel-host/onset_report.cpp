#include "onset_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "channel_levels.h"

namespace {

constexpr double kOnsetThreshold = 3.1622776601683795e-05;  // -90 dBFS
constexpr double kQuietSeconds = 0.001;

long long quietFramesNeeded(double sampleRate) { return static_cast<long long>(std::ceil(kQuietSeconds * sampleRate)); }

// A non-finite sample counts as loud: it is a fault to be seen, not hidden.
double pairLevel(const PairOnsets& pair, const float* const* outputs, int frame) {
  double level = 0.0;
  for (int c = 0; c < pair.channelCount; ++c) {
    const double sample = outputs[pair.firstChannel + c][frame];
    level = std::max(level, std::isfinite(sample) ? std::fabs(sample) : 1.0);
  }
  return level;
}

}  // namespace

std::vector<PairOnsets> onsetTrackers(int outputs, double sampleRate) {
  std::vector<PairOnsets> pairs;
  for (int first = 0; first < outputs; first += 2) {
    PairOnsets pair;
    pair.firstChannel = first;
    pair.channelCount = std::min(2, outputs - first);
    pair.quietFrames = quietFramesNeeded(sampleRate);  // a hit on the first frame counts
    pairs.push_back(pair);
  }
  return pairs;
}

void trackOnsets(std::vector<PairOnsets>& pairs, const float* const* outputs, int frames, long long firstFrame,
                 double sampleRate) {
  const long long quietNeeded = quietFramesNeeded(sampleRate);
  for (PairOnsets& pair : pairs)
    for (int frame = 0; frame < frames; ++frame) {
      const double level = pairLevel(pair, outputs, frame);
      if (level <= kOnsetThreshold) {
        ++pair.quietFrames;
        continue;
      }
      if (pair.quietFrames >= quietNeeded) pair.onsets.push_back(Onset{firstFrame + frame, 0.0});
      pair.quietFrames = 0;
      if (!pair.onsets.empty()) pair.onsets.back().peak = std::max(pair.onsets.back().peak, level);
    }
}

void printOnsetsText(const std::vector<PairOnsets>& pairs) {
  for (const PairOnsets& pair : pairs) {
    std::printf("onsets on pair %d (channels %d-%d): %zu\n", pair.firstChannel / 2 + 1, pair.firstChannel + 1,
                pair.firstChannel + pair.channelCount, pair.onsets.size());
    for (const Onset& onset : pair.onsets)
      std::printf("  frame %lld  peak %9.6f (%7s dBFS)\n", onset.frame, onset.peak, decibelText(onset.peak).c_str());
  }
}

void writeOnsetsJson(JsonWriter& json, const std::vector<PairOnsets>& pairs) {
  jsonKey(json, "onsets");
  jsonBeginArray(json);
  for (const PairOnsets& pair : pairs) {
    jsonBeginObject(json);
    jsonIntegerField(json, "pair", pair.firstChannel / 2 + 1);
    jsonIntegerField(json, "firstChannel", pair.firstChannel + 1);
    jsonKey(json, "hits");
    jsonBeginArray(json);
    for (const Onset& onset : pair.onsets) {
      jsonBeginObject(json);
      jsonIntegerField(json, "frame", onset.frame);
      jsonRealField(json, "peak", onset.peak);
      jsonEndObject(json);
    }
    jsonEndArray(json);
    jsonEndObject(json);
  }
  jsonEndArray(json);
}
