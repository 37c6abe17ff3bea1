#include "channel_levels.h"

#include <cmath>
#include <cstdio>

void measureLevels(ChannelLevels& levels, const float* samples, int frames) {
  for (int index = 0; index < frames; ++index) {
    double sample = samples[index];
    if (!std::isfinite(sample)) {
      ++levels.nonFinite;
      continue;
    }
    double magnitude = std::fabs(sample);
    if (magnitude > levels.peak) levels.peak = magnitude;
    levels.sumOfSquares += sample * sample;
  }
  levels.frames += static_cast<std::uint64_t>(frames);
}

double rmsLevel(const ChannelLevels& levels) {
  return levels.frames ? std::sqrt(levels.sumOfSquares / static_cast<double>(levels.frames)) : 0.0;
}

std::string decibelText(double linear) {
  if (!(linear > 0.0)) return "-inf";
  char text[32];
  std::snprintf(text, sizeof(text), "%.2f", 20.0 * std::log10(linear));
  return text;
}
