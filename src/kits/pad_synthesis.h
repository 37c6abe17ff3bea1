// Synthesis of the sixteen pad sounds of a studio kit, and their installation on the pads.
#pragma once

#include <cstdint>
#include <vector>

#include "kits/white_noise.h"

constexpr std::uint32_t kKitPadCount = 16;  // sounds in every kit, one per pad
constexpr float kLowestSynthesisRate = 22050.0f;   // below this the sounds are made at 44100 Hz
constexpr float kFallbackSynthesisRate = 44100.0f;
// Far above any host rate; bounds the buffers a corrupt rate could ask for.
constexpr float kHighestSynthesisRate = 768000.0f;

// A finished pad sound, not yet installed.
struct PadSound {
  const char* name = nullptr;
  std::vector<float> left;
  std::vector<float> right;  // as long as left; a mono sound repeats left
  bool isLoop = false;
  int sampleRate = 0;        // whole Hz
};

// The rate the sounds are made at for a host rate.
float synthesisRate(float hostRate);

// Renders one pad (0..15) of a kit (clamped to 0..319) at synthesisRate(hostRate), drawing its noise
// from `noise`. A kit's sixteen pads are rendered in order from one stream started at state 1, so
// every selection of a kit sounds the same. A pad above 15 yields an empty sound.
PadSound renderPadSound(std::uint32_t pad, int kit, float hostRate, RandomStream& noise);
// The frames renderPadSound gives that pad, known before it is rendered.
std::uint32_t padSoundFrames(std::uint32_t pad, int kit, float hostRate);
// The noise values it draws, known as well: a pad of a kit can be made before the pads ahead of
// it in the stream, from randomStreamAfter(the draws of those pads).
std::uint64_t padNoiseDraws(std::uint32_t pad, int kit, float hostRate);

// The choke group a pad of every kit starts in: the two hats choke each other.
constexpr int factoryChokeGroup(std::uint32_t pad) { return pad == 4 || pad == 5 ? 1 : 0; }
