// Pads 14 and 15: one-bar loops at 140 BPM, played by slices.
#pragma once

#include <cstdint>
#include <span>

#include "kits/kit_table.h"
#include "kits/white_noise.h"

// The noise each loop draws over `frames` frames: one value per sounding noise hit and frame.
std::uint64_t breakLoopNoiseDraws(float fs, std::uint32_t frames);
std::uint64_t percLoopNoiseDraws(float fs, std::uint32_t frames);

void renderBreakLoop(const StudioKit& kit, float fs, std::span<float> left, std::span<float> right, RandomStream& noise);
void renderPercLoop(const StudioKit& kit, float fs, std::span<float> left, std::span<float> right, RandomStream& noise);
