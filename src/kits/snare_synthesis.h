// The snare (pad 1): a pitch-dropping two-oscillator body under stereo noise, twelve recipes.
#pragma once

#include <cstdint>
#include <span>

#include "kits/kit_table.h"
#include "kits/white_noise.h"

struct SnareSettings {
  const char* name;
  int recipe;
  std::uint32_t frames;
  float bodyHz;          // tuned by the kit's pitch
  float secondRatio;     // second oscillator, relative to the body
  float toneDecay;       // 1/s
  float noiseDecay;      // 1/s before the divisor
  float noiseDivisor;    // the kit's decay, never below 0.6
  bool gated;            // the noise is cut after 0.24 s
  float gain;            // recipe gain x kit drive / 1.6
  std::uint32_t clickFrames;  // 4 ms
  float clickSpan;       // 4 ms in frames, unrounded
  bool crush;
};

SnareSettings snareSettings(const StudioKit& kit, float fs);

// The noise renderSnare draws: one a frame for each channel.
std::uint64_t snareNoiseDraws(const SnareSettings& settings);
void renderSnare(const SnareSettings& settings, float fs, std::span<float> left, std::span<float> right, RandomStream& noise);
