// Pads 2..13: clap, rim, hats, cymbals, toms, cowbell, clave, 808 bass and laser.
// Only the cowbell follows the kit (pitch and drive); the rest sound alike in every kit.
#pragma once

#include <span>

#include "kits/kit_table.h"

// Each renderer fills every frame of both channels.
using PadRenderer = void (*)(const StudioKit& kit, float fs, std::span<float> left, std::span<float> right);

void renderClap(const StudioKit& kit, float fs, std::span<float> left, std::span<float> right);
void renderRim(const StudioKit& kit, float fs, std::span<float> left, std::span<float> right);
void renderClosedHat(const StudioKit& kit, float fs, std::span<float> left, std::span<float> right);
void renderOpenHat(const StudioKit& kit, float fs, std::span<float> left, std::span<float> right);
void renderCrash(const StudioKit& kit, float fs, std::span<float> left, std::span<float> right);
void renderRide(const StudioKit& kit, float fs, std::span<float> left, std::span<float> right);
void renderHighTom(const StudioKit& kit, float fs, std::span<float> left, std::span<float> right);
void renderLowTom(const StudioKit& kit, float fs, std::span<float> left, std::span<float> right);
void renderCowbell(const StudioKit& kit, float fs, std::span<float> left, std::span<float> right);
void renderClave(const StudioKit& kit, float fs, std::span<float> left, std::span<float> right);
void renderBass(const StudioKit& kit, float fs, std::span<float> left, std::span<float> right);
void renderLaser(const StudioKit& kit, float fs, std::span<float> left, std::span<float> right);
