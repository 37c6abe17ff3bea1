#include "engine/render_loop.h"

#include <cmath>
#include <cstring>

#include "engine/editor_strikes.h"
#include "engine/note_queue.h"
#include "engine/safety_clip.h"
#include "engine/voice.h"
#include "host/plugin_instance.h"

namespace {

struct BlockOutputs {
  float** channels;
  int count;

  void add(int channel, int u, float value) const {
    if (channel < count && channels[channel]) channels[channel][u] += value;
  }
  void addPair(int pair, int u, float left, float right) const {
    add(2 * pair, u, left);
    add(2 * pair + 1, u, right);
  }
};

bool anyVoiceActive(const PluginInstance& instance) {
  for (const PadChannel& pad : instance.pads)
    if (pad.playing || pad.pendingTrigger) return true;
  return false;
}

bool anyPadSoloed(const PluginInstance& instance) {
  for (const PadChannel& pad : instance.pads)
    if (pad.solo) return true;
  return false;
}

void clearOutputs(const BlockOutputs& out, int frames) {
  for (int channel = 0; channel < out.count; ++channel)
    if (out.channels[channel]) std::memset(out.channels[channel], 0, sizeof(float) * static_cast<std::size_t>(frames));
}

void glideMasterVolume(MixState& mix) {
  mix.masterVolCurrent += (mix.masterVolTarget - mix.masterVolCurrent) * mix.masterVolCoef;
  if (std::fabs(mix.masterVolTarget - mix.masterVolCurrent) < 0.000001f) mix.masterVolCurrent = mix.masterVolTarget;
}

struct SampleSums {
  float masterL = 0.0f, masterR = 0.0f;
  float sendL = 0.0f, sendR = 0.0f;
};

void mixPads(PluginInstance& instance, const BlockOutputs& out, int u, float duckGain, bool anySolo,
             SampleSums& sums) {
  const int mode = instance.mix.outputMode;
  for (int k = 0; k < kPadCount; ++k) {
    PadChannel& pad = instance.pads[k];
    // Not rendered at all, so a soloed-out pad resumes where it stood.
    if (anySolo && !pad.solo) continue;
    float l = 0.0f, r = 0.0f;
    renderVoice(pad, l, r, duckGain);
    l *= pad.smoothedVol;
    r *= pad.smoothedVol;
    if (pad.sendAmount > 0.001f) {
      sums.sendL += l * pad.sendAmount;
      sums.sendR += r * pad.sendAmount;
    }
    const int bus = pad.bus;
    if (mode == 1) {
      out.addPair(k, u, l, r);
    } else if (mode == 2) {
      sums.masterL += l;
      sums.masterR += r;
      out.addPair(bus != 0 ? bus : (k + 1 < 15 ? k + 1 : 15), u, l, r);
    } else if (bus == 0) {
      sums.masterL += l;
      sums.masterR += r;
    } else {
      out.addPair(bus, u, l, r);
    }
  }
}

// Modes 0 and 2: the master chain into channels 0 and 1.
void masterStage(PluginInstance& instance, const BlockOutputs& out, int u, SampleSums& sums, float retL,
                 float retR) {
  MixState& mix = instance.mix;
  float l = sums.masterL + retL * instance.delay.delayReturn;
  float r = sums.masterR + retR * instance.delay.delayReturn;
  processEqChain(instance.masterEq, l, r);
  l *= mix.masterVolCurrent;
  r *= mix.masterVolCurrent;
  driveProcess(instance.drive, l, r, mix.magicAmount, mix.hostRate);
  glueProcess(instance.glue, l, r, kGlueAmount);
  out.channels[0][u] = safetyClip(l, mix.clipStateL);
  out.channels[1][u] = safetyClip(r, mix.clipStateR);
}

// Mode 1: stems only get the master volume; the delay return lands on the last pair when it exists.
float splitStage(PluginInstance& instance, const BlockOutputs& out, int u, float retL, float retR) {
  MixState& mix = instance.mix;
  float wetL = retL * instance.delay.delayReturn;
  float wetR = retR * instance.delay.delayReturn;
  if (out.count == kMaxOutputs && out.channels[30] && out.channels[31]) {
    out.channels[30][u] += wetL;
    out.channels[31][u] += wetR;
  } else {
    out.channels[0][u] += wetL;
    out.channels[1][u] += wetR;
  }
  for (int channel = 0; channel < out.count; ++channel)
    if (out.channels[channel]) out.channels[channel][u] *= mix.masterVolCurrent;
  out.channels[0][u] = safetyClip(out.channels[0][u], mix.clipStateL);
  out.channels[1][u] = safetyClip(out.channels[1][u], mix.clipStateR);
  return std::fmax(std::fabs(wetL * mix.masterVolCurrent), std::fabs(wetR * mix.masterVolCurrent));
}

}  // namespace

void renderBlock(PluginInstance& instance, float** outputs, int numOutputs, int sampleFrames, bool hostPlaying,
                 double ppqPosition, double tempo) {
  if (sampleFrames < 1) return;
  if (!outputs || numOutputs < 2 || !outputs[0] || !outputs[1]) return;
  instance.inRenderCount.fetch_add(1);
  MixState& mix = instance.mix;
  const BlockOutputs out{outputs, numOutputs < kMaxOutputs ? numOutputs : kMaxOutputs};
  clearOutputs(out, sampleFrames);
  drainEditorStrikes(instance);

  mix.hostPlaying = hostPlaying;
  const bool transportRuns = hostPlaying || mix.internalPlaying;
  const bool repeatOn = instance.noteRepeat.repeatActive;
  const bool anyActive = anyVoiceActive(instance) || instance.noteQueue.count > 0;
  if (!anyActive && !transportRuns && !repeatOn) {
    if (mix.idleBlocks >= kIdleBlocksBeforeSleep) {
      mix.masterVolCurrent = mix.masterVolTarget;
      mix.peakLeft = mix.peakRight = 0.0f;
      instance.inRenderCount.fetch_sub(1);
      return;
    }
  } else {
    mix.idleBlocks = 0;
  }
  if (!(tempo > 20.0 && tempo < 999.0)) tempo = 120.0;
  clockBlockStart(instance, transportRuns, ppqPosition, tempo);
  const bool anySolo = anyPadSoloed(instance);

  float peakL = 0.0f, peakR = 0.0f, blockPeak = 0.0f;
  for (int u = 0; u < sampleFrames; ++u) {
    glideMasterVolume(mix);
    if (instance.noteQueue.count > 0) playDueNotes(instance, u);
    if (transportRuns) clockSample(instance);
    if (instance.noteRepeat.repeatActive) noteRepeatTick(instance);
    const float duckGain = sidechainGain(instance.sidechain, instance.pads, mix.hostRate);

    SampleSums sums;
    mixPads(instance, out, u, duckGain, anySolo, sums);
    float retL = 0.0f, retR = 0.0f;
    if (instance.delay.enabled) delayProcess(instance.delay, sums.sendL, sums.sendR, mix.hostRate, tempo, retL, retR);

    if (mix.outputMode == 1)
      blockPeak = std::fmax(blockPeak, splitStage(instance, out, u, retL, retR));
    else
      masterStage(instance, out, u, sums, retL, retR);

    const float left = outputs[0][u];
    const float right = outputs[1][u];
    mix.scopeRing[mix.scopeIndex] = (left + right) * 0.5f;
    mix.scopeIndex = (mix.scopeIndex + 1) % kScopeRingLength;
    peakL = std::fmax(peakL, std::fabs(left));
    peakR = std::fmax(peakR, std::fabs(right));
    blockPeak = std::fmax(blockPeak, std::fmax(std::fabs(left), std::fabs(right)));
  }
  carryQueuedNotes(instance.noteQueue, sampleFrames);
  mix.peakLeft = peakL;
  mix.peakRight = peakR;
  if (anyActive || transportRuns || repeatOn || blockPeak >= 0.000001f)
    mix.idleBlocks = 0;
  else
    mix.idleBlocks = mix.idleBlocks + 1 < 60 ? mix.idleBlocks + 1 : 60;
  instance.inRenderCount.fetch_sub(1);
}
