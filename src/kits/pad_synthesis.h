// Synthesis of the sixteen pad sounds of a studio kit, and their installation on the pads.
#pragma once

#include <cstdint>
#include <vector>

struct PluginInstance;

constexpr float kLowestSynthesisRate = 22050.0f;   // below this the sounds are made at 44100 Hz
constexpr float kFallbackSynthesisRate = 44100.0f;
// Far above any host rate; bounds the buffers a corrupt rate could ask for.
constexpr float kHighestSynthesisRate = 768000.0f;
constexpr int kLoopSliceCount = 16;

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

// Renders one pad (0..15) of a kit (clamped to 0..319) at synthesisRate(hostRate).
// Draws from the calling thread's noise stream. A pad above 15 yields an empty sound.
PadSound renderPadSound(std::uint32_t pad, int kit, float hostRate);

// Renders the pad from the kit and installs it inside a PadEditGuard. A pad above 15
// changes nothing; the kit is clamped. When the audio side stays busy the pad keeps its
// previous sound, settings and padKit entry.
void synthesizePad(PluginInstance& instance, std::uint32_t pad, int kit);

// Sets currentKit and resynthesises pads 0..15, each inside a PadEditGuard.
void selectKit(PluginInstance& instance, int kit);
