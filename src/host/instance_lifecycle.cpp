// Construction, teardown and sample-rate changes of a PluginInstance.
#include <cmath>
#include <new>

#include "engine/master/drive.h"
#include "engine/master/glue.h"
#include "engine/master/ln_cosh.h"
#include "engine/voice/voice.h"
#include "host/editor_bridge.h"
#include "host/plugin_instance.h"
#include "kits/pad_synthesis.h"
#include "resilience/crash_vault.h"

namespace {

float masterVolumeCoefficient(float rate) {
  return static_cast<float>(1.0 - std::exp(-1.0 / (0.005 * static_cast<double>(workingRate(rate)))));
}

void constructEngine(PluginInstance& instance) {
  // Shared by every instance; built here so the audio thread's first block never pays for it.
  buildLnCoshTable();
  for (Pattern& pattern : instance.patterns) resetPattern(pattern);
  fillFactoryGrooves(instance);
  scanSampleLibrary(instance);
  delayReset(instance.delay, 44100.0f);
  installDefaultEqBands(instance.masterEq, 44100.0f);
  for (PadChannel& pad : instance.pads) {
    installDefaultEqBands(pad.eq, 44100.0f);
    resetVoice(pad, 44100.0f);
  }
}

void initAnalyserFrequencies(EditorState& editor) {
  for (int i = 0; i < kAnalyserPoints; ++i) {
    editor.analyserFrequency[i] = static_cast<float>(20.0 * std::pow(1000.0, i / 63.0));
    editor.analyserLevel[i] = 0.0f;
  }
}

}  // namespace

PluginInstance* createInstance(HostCallback hostCallback) {
  // Value-initialisation zero-fills the record before the members' own defaults apply.
  auto* instance = new PluginInstance();
  constructEngine(*instance);
  for (float& velocity : instance->editor.padHitVelocity) velocity = 0.95f;
  setParameterDefaults(*instance);
  initAnalyserFrequencies(instance->editor);
  initSampleRate(*instance, 44100.0f);
  selectKit(*instance, 0);
  instance->host.hostCallback = hostCallback;
  constructUpdateChecker(instance->updateChecker);
  constructDiagnostics(instance->diagnostics);
  instance->editor.sessionRecoverable = sessionFileRecoverable();
  return instance;
}

void destroyInstance(PluginInstance* instance) {
  if (!instance) return;
  closeEditorWindow(*instance);
  releaseEditorResources(*instance);
  releaseDiagnostics(instance->diagnostics);
  releaseUpdateChecker(instance->updateChecker);
  delete instance;
}

void setSampleRate(PluginInstance& instance, float rate) {
  MixState& mix = instance.mix;
  mix.hostRate = rate;
  mix.masterVolCoef = masterVolumeCoefficient(rate);
  mix.masterVolCurrent = mix.masterVolTarget;
  for (PadChannel& pad : instance.pads) {
    resetVoice(pad, rate);
    clearEqHistory(pad.eq);
    recomputeEqChain(pad.eq, rate);
  }
  recomputeEqChain(instance.masterEq, rate);
  setGlueRate(instance.glue, rate);
  mix.clipStateL = 0.0f;
  mix.clipStateR = 0.0f;
  delayReset(instance.delay, rate);
  mix.idleBlocks = 0;
}

void initSampleRate(PluginInstance& instance, float rate) {
  resetSidechain(instance.sidechain);
  delayClear(instance.delay);
  setSampleRate(instance, rate);
  resetGlue(instance.glue);
  resetDrive(instance.drive);
  resetClockPosition(instance.sequencer);
}
