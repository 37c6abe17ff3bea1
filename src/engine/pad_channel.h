// One pad: its sample, its parameters, its single voice and its EQ.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/eq.h"
#include "kits/pad_sample.h"

constexpr int kPadCount = 16;

enum EnvelopeStage : int { EnvOff = 0, EnvAttack = 1, EnvDecay = 3, EnvSustain = 4, EnvRelease = 5 };

struct PadChannel {
  PadSample sample;
  std::atomic<bool> editing{false};            // a PadEditGuard is replacing the sample
  std::atomic<std::uint32_t> sampleGeneration{0};

  // Parameters in engine units.
  float volume = 1.0f;      // linear 0..1.5
  float pan = 0.0f;         // -1..+1
  int pitch = 0;            // semitones
  float fine = 0.0f;        // cents
  float gate = 0.5f;        // seconds until release
  float cutoff = 20000.0f;  // Hz
  float resonance = 0.0f;   // 0..0.98
  int filterMode = 0;       // 0 LP, 1 BP, 2 HP, 3 OFF
  float attack = 0.001f;    // seconds
  float decay = 0.4f;       // seconds
  float sustain = 0.0f;     // level 0..1
  float release = 0.05f;    // seconds
  int chokeGroup = 0;       // 0 = none
  int bus = 0;              // output pair, 0 = master
  float duck = 0.0f;        // sidechain depth 0..1
  bool mute = false;
  bool solo = false;

  EqChain eq;
};
