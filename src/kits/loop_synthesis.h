// Pads 14 and 15: one-bar loops at 140 BPM, played by slices.
#pragma once

#include <span>

#include "kits/kit_table.h"
#include "kits/white_noise.h"

void renderBreakLoop(const StudioKit& kit, float fs, std::span<float> left, std::span<float> right, RandomStream& noise);
void renderPercLoop(const StudioKit& kit, float fs, std::span<float> left, std::span<float> right, RandomStream& noise);
