// One pad: its sample, its parameters, its single voice and its EQ.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>

#include "engine/voice/voice_start.h"
#include "engine/eq/eq.h"
#include "engine/voice/state_variable_filter.h"
#include "kits/pad_sample.h"
#include "shared/shared_value.h"

constexpr int kPadCount = 16;
constexpr int kDeclickSamples = 32;

enum EnvelopeStage : int { EnvOff = 0, EnvAttack = 1, EnvDecay = 3, EnvSustain = 4, EnvRelease = 5 };

struct PadChannel {
  PadSample sample;
  std::filesystem::path browseFolder;  // where previous/next stepping browses; none for computed sounds

  // Parameters in engine units, written by automation and kit changes; one cache line.
  alignas(64) Shared<float> volume = 1.0f;  // linear 0..1.5
  Shared<float> pan = 0.0f;                 // -1..+1
  Shared<int> pitch = 0;                    // semitones
  Shared<float> fine = 0.0f;                // cents
  Shared<float> gate = 0.5f;                // seconds until release
  Shared<float> cutoff = 20000.0f;          // Hz
  Shared<float> resonance = 0.0f;           // 0..0.98
  Shared<int> filterMode = 0;               // 0 LP, 1 BP, 2 HP, 3 OFF
  Shared<float> attack = 0.001f;            // seconds
  Shared<float> decay = 0.4f;               // seconds
  Shared<float> sustain = 0.0f;             // level 0..1
  Shared<float> release = 0.05f;            // seconds
  Shared<int> chokeGroup = 0;               // 0 = none
  Shared<int> bus = 0;                      // output pair, 0 = master
  Shared<float> duck = 0.0f;                // sidechain depth 0..1
  Shared<bool> mute = false;
  Shared<bool> solo = false;

  // Voice, written by the audio thread; the editor reads `playing` and `lastHitVelocity`.
  // What every sample reads comes first, packed into as few cache lines as it fits: sixteen
  // voices sound in turn each sample, and together they must stay in the first-level cache.
  alignas(64) std::atomic<bool> editing{false};  // a PadEditGuard is replacing the sample
  std::atomic<bool> playing{false};
  std::atomic<bool> pendingTrigger{false};  // a late start is counting down
  bool reverse = false;
  std::atomic<std::uint32_t> sampleGeneration{0};
  std::uint32_t startGeneration = 0;
  float velocity = 0.0f;
  double playPos = 0.0;   // frames
  double playRate = 1.0;  // frames per output sample
  // The region's ends as the read tests them, derived once for a sample of readFrames frames.
  double lastFrame = 0.0;  // readFrames - 1
  double stopBelow = 0.0;  // reversed, the voice ends below this position
  double stopFrom = 0.0;   // forward, it ends at or above it
  std::uint32_t readFrames = 0;
  std::uint32_t gateCounter = 0;
  std::uint32_t gateLength = 0;  // samples until release
  int envStage = EnvOff;
  float envLevel = 0.0f;
  std::uint32_t envCounter = 0;  // samples in the current stage
  std::uint32_t attackSamples = 1;
  std::uint32_t decaySamples = 1;
  std::uint32_t releaseSamples = 1;
  float sustainLevel = 0.0f;
  float decayCoef = 0.0f;
  float releaseCoef = 0.0f;
  int filterModeLatched = 0;  // the mode of the hit, fixed for its life
  float smoothedVol = 1.0f;
  float smoothedPan = 0.0f;
  float smoothCoef = 0.0f;  // 5 ms one-pole glide
  float panOffset = 0.0f;   // carried by the trigger
  int fadeCount = 0;        // 0..32
  StateVariableFilter filter;
  float lastOutL = 0.0f, lastOutR = 0.0f;  // before the EQ
  float fadeL = 0.0f, fadeR = 0.0f;        // retrigger declick
  float outputLevel = 0.0f;                // after the EQ, for the sidechain detector
  float sendAmount = 0.0f;                 // delay send of the hit
  std::uint32_t pendingGeneration = 0;
  int pendingDelay = 0;  // samples
  std::uint32_t regionStart = 0;
  std::uint32_t regionEnd = 0;  // exclusive
  std::atomic<float> lastHitVelocity{0.0f};  // the editor decays it for the hit flash
  VoiceStart pendingStart;

  EditorStrikeQueue editorStrikes;
  EqChain eq;
};
