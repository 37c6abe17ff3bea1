#include "engine/master/sidechain.h"

#include <cmath>

#include "shared/sample_spans.h"

namespace {

// The host rate is used as stored; only a rate that makes no sense (not above 0) gives an
// instant follower instead of a diverging one.
float followerCoefficient(double seconds, float hostRate) {
  if (!(hostRate > 0.0f) || !std::isfinite(hostRate)) return 0.0f;
  return static_cast<float>(std::exp(-1.0 / (seconds * hostRate)));
}

float keyLevel(const PadChannel (&pads)[kPadCount], int source) {
  if (source < 0 || source >= kPadCount) return 0.0f;
  const PadChannel& key = pads[source];
  // The key's level from the previous sample: pads render after the detector.
  if (!key.playing.load(std::memory_order_relaxed)) return 0.0f;
  const float level = key.outputLevel;
  return std::isfinite(level) ? level : 0.0f;
}

float compressorGain(float envelope, float thresholdDb, float ratio) {
  const float db = envelope > 0.00001f ? 20.0f * std::log10(envelope) : kSidechainSilenceDb;
  if (!(db > thresholdDb)) return 1.0f;
  // A ratio below 1 would boost or mute; it can only come from a damaged value.
  const float safeRatio = ratio >= 1.0f ? ratio : 1.0f;
  return std::pow(10.0f, -(1.0f - 1.0f / safeRatio) * (db - thresholdDb) / 20.0f);
}

void tuneFollower(SidechainState& state, float hostRate) {
  // Bit-identical to computing both exponentials every sample, without their cost.
  if (hostRate != state.cachedRate) {
    state.cachedRate = hostRate;
    state.attackCoef = followerCoefficient(kSidechainAttackSeconds, hostRate);
    state.releaseCoef = followerCoefficient(kSidechainReleaseSeconds, hostRate);
  }
}

// A follower coefficient and what it leaves of the level, 1 - coef.
struct FollowerStep {
  float coef, pass;
};

FollowerStep followerStep(float coef) { return {coef, 1.0f - coef}; }

// The envelope's step toward the key's level.
float follow(float envelope, float level, FollowerStep attack, FollowerStep release) {
  const FollowerStep step = level > envelope ? attack : release;
  envelope = step.pass * level + step.coef * envelope;
  return std::isfinite(envelope) ? envelope : 0.0f;
}

}  // namespace

void resetSidechain(SidechainState& state) {
  state.scEnvelope = 0.0f;
  state.scGain.store(1.0f, std::memory_order_relaxed);
}

float keyLevelNow(const SidechainState& state, const PadChannel (&pads)[kPadCount]) {
  return keyLevel(pads, state.scSource.load(std::memory_order_relaxed));
}

float sidechainGain(SidechainState& state, const PadChannel (&pads)[kPadCount], float hostRate) {
  tuneFollower(state, hostRate);
  state.scEnvelope = follow(state.scEnvelope, keyLevelNow(state, pads), followerStep(state.attackCoef),
                            followerStep(state.releaseCoef));
  const float gain = compressorGain(state.scEnvelope, state.scThresholdDb.load(std::memory_order_relaxed),
                                    state.scRatio.load(std::memory_order_relaxed));
  state.scGain.store(gain, std::memory_order_relaxed);
  return gain;
}

void sidechainSpan(SidechainState& state, const float* keyLevels, int frames, float hostRate, float* gains) {
  tuneFollower(state, hostRate);
  const float thresholdDb = state.scThresholdDb.load(std::memory_order_relaxed);
  const float ratio = state.scRatio.load(std::memory_order_relaxed);
  // In locals for the loop: the gains written could otherwise be the state's own fields.
  const FollowerStep attack = followerStep(state.attackCoef), release = followerStep(state.releaseCoef);
  float envelope = state.scEnvelope;
  const auto finiteLevel = [keyLevels](int i) { return std::isfinite(keyLevels[i]) ? keyLevels[i] : 0.0f; };
  if (gains) {
    for (int i = 0; i < frames; ++i) {
      envelope = follow(envelope, finiteLevel(i), attack, release);
      gains[i] = compressorGain(envelope, thresholdDb, ratio);
    }
  } else if (envelope != 0.0f || !spanIsSilent(keyLevels, frames)) {
    // A silent key leaves a resting envelope at rest.
    for (int i = 0; i < frames; ++i) envelope = follow(envelope, finiteLevel(i), attack, release);
  }
  state.scEnvelope = envelope;
  const float last = gains ? gains[frames - 1] : compressorGain(envelope, thresholdDb, ratio);
  state.scGain.store(last, std::memory_order_relaxed);
}
