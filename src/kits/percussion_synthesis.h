// Pads 2..13: clap, rim, hats, cymbals, toms, cowbell, clave, 808 bass and laser.
// Only the cowbell follows the kit (pitch and drive); the rest sound alike in every kit.
#pragma once

#include <cstdint>
#include <span>

#include "kits/kit_table.h"
#include "kits/white_noise.h"

// Each renderer fills every frame of both channels.
using PadRenderer = void (*)(const StudioKit& kit, float fs, std::span<float> left, std::span<float> right,
                             RandomStream& noise);

// How many noise values a renderer draws over `frames` frames at `fs`, known without drawing
// them: where in the kit's stream the pad after it begins.
using NoiseDrawCount = std::uint64_t (*)(float fs, std::uint32_t frames);
std::uint64_t noNoiseDraws(float fs, std::uint32_t frames);
std::uint64_t oneNoiseDrawPerFrame(float fs, std::uint32_t frames);
std::uint64_t twoNoiseDrawsPerFrame(float fs, std::uint32_t frames);  // hats, crash
std::uint64_t clapNoiseDraws(float fs, std::uint32_t frames);

void renderClap(const StudioKit& kit, float fs, std::span<float> left, std::span<float> right, RandomStream& noise);
void renderRim(const StudioKit& kit, float fs, std::span<float> left, std::span<float> right, RandomStream& noise);
void renderClosedHat(const StudioKit& kit, float fs, std::span<float> left, std::span<float> right, RandomStream& noise);
void renderOpenHat(const StudioKit& kit, float fs, std::span<float> left, std::span<float> right, RandomStream& noise);
void renderCrash(const StudioKit& kit, float fs, std::span<float> left, std::span<float> right, RandomStream& noise);
void renderRide(const StudioKit& kit, float fs, std::span<float> left, std::span<float> right, RandomStream& noise);
void renderHighTom(const StudioKit& kit, float fs, std::span<float> left, std::span<float> right, RandomStream& noise);
void renderLowTom(const StudioKit& kit, float fs, std::span<float> left, std::span<float> right, RandomStream& noise);
void renderCowbell(const StudioKit& kit, float fs, std::span<float> left, std::span<float> right, RandomStream& noise);
void renderClave(const StudioKit& kit, float fs, std::span<float> left, std::span<float> right, RandomStream& noise);
void renderBass(const StudioKit& kit, float fs, std::span<float> left, std::span<float> right, RandomStream& noise);
void renderLaser(const StudioKit& kit, float fs, std::span<float> left, std::span<float> right, RandomStream& noise);
