/*
 * Sets up an engine and moves its rate-dependent parts to a new sample rate. constructEngine comes
 * first and uses the fallback rate; initEngineRate clears the running state around a call to
 * setEngineRate, which can also be called alone.
 */
#include "engine/engine.h"

#include <cmath>

#include "engine/master/ln_cosh.h"
#include "engine/voice/voice.h"

namespace {

// Per-sample step of an exponential approach with a 5 ms time constant: at 48000 it is 1 -
// exp(-1/240), about 0.00416.
float masterVolumeCoefficient(float rate) {
  return static_cast<float>(1.0 - std::exp(-1.0 / (0.005 * static_cast<double>(rate))));
}

}  // namespace

void constructEngine(Engine& engine) {
  // Shared by every instance; built here so the audio thread's first block never pays for it.
  buildLnCoshTable();
  fillFactoryGrooves(engine.patterns);
  delayReset(engine.delay, kFallbackRate);
  installDefaultEqBands(engine.masterEq, kFallbackRate);
  for (PadChannel& pad : engine.pads) {
    installDefaultEqBands(pad.eq, kFallbackRate);
    resetVoice(pad, kFallbackRate);
  }
}

void setEngineRate(Engine& engine, float rate) {
  MixState& mix = engine.mix;
  mix.hostRate = workingRate(rate);
  mix.masterVolCoef = masterVolumeCoefficient(mix.hostRate);
  // Jumps straight to the target, so no volume glide carries over the rate change.
  mix.masterVolCurrent = mix.masterVolTarget.load();
  for (PadChannel& pad : engine.pads) {
    resetVoice(pad, mix.hostRate);
    clearEqHistory(pad.eq);
    recomputeEqChain(pad.eq, mix.hostRate);
  }
  recomputeEqChain(engine.masterEq, mix.hostRate);
  setGlueRate(engine.glue, mix.hostRate);
  resetSafetyClip(mix.clip);
  delayReset(engine.delay, mix.hostRate);
  mix.idleBlocks = 0;
}

void initEngineRate(Engine& engine, float rate) {
  resetSidechain(engine.sidechain);
  delayClear(engine.delay);
  setEngineRate(engine, rate);
  resetGlue(engine.glue);
  resetDrive(engine.drive);
  resetClockPosition(engine.sequencer);
}
