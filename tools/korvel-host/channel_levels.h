// Peak and RMS per output channel, and a count of non-finite samples.
#pragma once

#include <cstdint>
#include <string>

struct ChannelLevels {
  double peak = 0.0;  // linear, largest absolute sample
  double sumOfSquares = 0.0;
  std::uint64_t frames = 0;
  std::uint64_t nonFinite = 0;  // NaN or infinity: counted, not measured
};

void measureLevels(ChannelLevels& levels, const float* samples, int frames);
double rmsLevel(const ChannelLevels& levels);
// "-6.02" or "-inf" for silence.
std::string decibelText(double linear);
