// Sidechain ducking: a detector on one key pad's output level, turned into a gain every pad applies
// in proportion to its own `duck` depth.
#pragma once

#include <atomic>

#include "engine/voice/pad_channel.h"

constexpr double kSidechainAttackSeconds = 2 * 0.001;  // fixed: SCAtk and SCRel do not reach them
constexpr double kSidechainReleaseSeconds = 80 * 0.001;
constexpr float kSidechainSilenceDb = -100.0f;
constexpr float kSidechainDefaultThresholdDb = -18.0f;
constexpr float kSidechainDefaultRatio = 6.0f;

struct SidechainState {
  // Written by the parameter path and the editor, read once per sample by the audio thread.
  std::atomic<int> scSource{0};  // key pad; an index outside 0..15 means no key
  std::atomic<float> scThresholdDb{kSidechainDefaultThresholdDb};  // -40..0 dB
  std::atomic<float> scRatio{kSidechainDefaultRatio};              // 1..20
  // Written by the audio thread; the editor shows it as gain reduction.
  std::atomic<float> scGain{1.0f};
  float scEnvelope = 0.0f;  // linear level of the key
  float cachedRate = -1.0f;  // rate the two coefficients were made for
  float attackCoef = 0.0f;
  float releaseCoef = 0.0f;
};

// Envelope to 0, gain and its meter to 1; the key, threshold and ratio stay.
void resetSidechain(SidechainState& state);
// One detector step, before the pads render; returns the gain of this sample. hostRate as stored.
float sidechainGain(SidechainState& state, const PadChannel (&pads)[kPadCount], float hostRate);
// The key's level as the next step reads it: the key pad's after its previous sample.
float keyLevelNow(const SidechainState& state, const PadChannel (&pads)[kPadCount]);
// The steps of a span whose key levels are known beforehand: keyLevels[i] is what step i reads.
// gains[i] receives the gain of sample i; with gains null, only the meter's, of the last sample,
// is worked out: the envelope is all the next span needs.
void sidechainSpan(SidechainState& state, const float* keyLevels, int frames, float hostRate, float* gains);
