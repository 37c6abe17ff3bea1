// The kick (pad 0): a swept sine with a noise-and-tone click, twelve recipes.
#pragma once

#include <cstdint>
#include <span>

#include "kits/kit_table.h"
#include "kits/white_noise.h"

struct KickSettings {
  const char* name;
  int recipe;
  std::uint32_t frames;
  float startHz;         // sweep start, tuned by the kit's pitch
  float endHz;           // where the sweep settles
  float sweepRate;       // 1/s
  float amplitudeRate;   // 1/s; the kit's decay divides it, never by less than 0.55
  float driveGain;       // recipe multiplier x kit drive / 1.6
  std::uint32_t clickFrames;  // 5 ms
  float clickSpan;       // 5 ms in frames, unrounded
  bool crush;            // 8-bit sample-and-hold at half rate
};

KickSettings kickSettings(const StudioKit& kit, float fs);

// The noise renderKick draws: one a frame of the click.
std::uint64_t kickNoiseDraws(const KickSettings& settings);
// left and right hold settings.frames each; the kick is mono.
void renderKick(const KickSettings& settings, float fs, std::span<float> left, std::span<float> right, RandomStream& noise);
