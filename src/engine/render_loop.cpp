#include "engine/render_loop.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/editor_strikes.h"
#include "engine/note_queue.h"
#include "engine/pad_strikes.h"
#include "engine/master/safety_clip.h"
#include "engine/voice/voice.h"
#include "host/plugin_instance.h"
#include "sequencer/mute_solo.h"

namespace {

struct BlockOutputs {
  float** channels;
  int count;
};

bool anyVoiceActive(const PluginInstance& instance) {
  for (const PadChannel& pad : instance.pads)
    if (pad.playing || pad.pendingTrigger) return true;
  return false;
}

// A soloed-out pad is not rendered at all, so that it resumes where it stood.
bool padRenders(const PadChannel& pad, bool anySolo) { return !anySolo || pad.solo; }

void clearOutputs(const BlockOutputs& out, int frames) {
  for (int channel = 0; channel < out.count; ++channel)
    if (out.channels[channel]) std::memset(out.channels[channel], 0, sizeof(float) * static_cast<std::size_t>(frames));
}

void glideMasterVolume(MixState& mix) {
  mix.masterVolCurrent += (mix.masterVolTarget - mix.masterVolCurrent) * mix.masterVolCoef;
  if (std::fabs(mix.masterVolTarget - mix.masterVolCurrent) < 0.000001f) mix.masterVolCurrent = mix.masterVolTarget;
}

// The notes, the clock and the repeat, sample by sample from `from`, ahead of the voices: their
// strikes wait for the voices. Stops early where the list could not take another sample's strikes.
int runControlAhead(PluginInstance& instance, int from, int frames, bool transportRuns) {
  int u = from;
  for (; u < frames && !strikesNearlyFull(instance.strikes); ++u) {
    deferStrikes(instance.strikes, u);
    if (instance.noteQueue.count > 0) playDueNotes(instance, u);
    if (transportRuns) clockSample(instance);
    if (instance.noteRepeat.repeatActive) noteRepeatTick(instance);
  }
  return u;
}

// The detector runs each sample before the voices, on its key pad's previous sample. So a key that
// sounds, or may start, in the span renders sample by sample beside it; any other key's level
// cannot change in the span. Returns the key rendered so, or -1.
int detectAndRenderKey(PluginInstance& instance, int frames, bool anySolo) {
  MixSpan& span = instance.mix.span;
  const int key = instance.sidechain.scSource.load(std::memory_order_relaxed);
  const bool early = key >= 0 && key < kPadCount && padRenders(instance.pads[key], anySolo) &&
                     (instance.pads[key].playing || instance.pads[key].pendingTrigger);
  for (int i = 0; i < frames; ++i) {
    span.duck[i] = sidechainGain(instance.sidechain, instance.pads, instance.mix.hostRate);
    if (!early) continue;
    renderVoiceSpan(instance.pads[key], &span.duck[i], 1, &span.keyL[i], &span.keyR[i]);
    span.keySend[i] = instance.pads[key].sendAmount;  // a late start inside the span changes it
  }
  return early ? key : -1;
}

// The output pair a pad plays into besides the master, or -1.
int padPair(int mode, int pad, int bus) {
  if (mode == 1) return pad;
  if (mode == 2) return bus != 0 ? bus : std::min(pad + 1, 15);
  return bus != 0 ? bus : -1;
}

// Samples first..last-1 of a pad's output, with its send, into the sums and its pair, as the
// output mode routes it.
void routePad(PluginInstance& instance, const BlockOutputs& out, int pad, int start, int first, int last,
              const float* left, const float* right, const float* sends) {
  MixSpan& span = instance.mix.span;
  for (int i = first; i < last; ++i) {
    if (sends[i] > 0.001f) {
      span.sendL[i] += left[i] * sends[i];
      span.sendR[i] += right[i] * sends[i];
    }
  }
  const int mode = instance.mix.outputMode;
  const int bus = instance.pads[pad].bus;
  if (mode == 2 || (mode == 0 && bus == 0)) {
    for (int i = first; i < last; ++i) {
      span.masterL[i] += left[i];
      span.masterR[i] += right[i];
    }
  }
  const int pair = padPair(mode, pad, bus);
  if (pair < 0) return;
  for (int channel = 2 * pair; channel < 2 * pair + 2; ++channel) {
    if (channel >= out.count || !out.channels[channel]) continue;
    float* to = out.channels[channel] + start;
    const float* from = channel == 2 * pair ? left : right;
    for (int i = first; i < last; ++i) to[i] += from[i];
  }
}

// One pad over the span. A late start firing inside it changes the hit's send, so the span is
// split where it fires.
void renderPad(PluginInstance& instance, const BlockOutputs& out, int pad, int start, int frames) {
  MixSpan& span = instance.mix.span;
  PadChannel& channel = instance.pads[pad];
  for (int first = 0; first < frames;) {
    const bool waits = channel.pendingTrigger && channel.pendingDelay > 0;
    const int last = waits && channel.pendingDelay < frames - first ? first + channel.pendingDelay : frames;
    renderVoiceSpan(channel, span.duck + first, last - first, span.padL + first, span.padR + first);
    std::fill(span.padSend + first, span.padSend + last, channel.sendAmount);
    routePad(instance, out, pad, start, first, last, span.padL, span.padR, span.padSend);
    first = last;
  }
}

// Every pad over the span, in pad order into each sum.
void renderPads(PluginInstance& instance, const BlockOutputs& out, int start, int frames, bool anySolo) {
  MixSpan& span = instance.mix.span;
  for (float* sum : {span.masterL, span.masterR, span.sendL, span.sendR}) std::fill_n(sum, frames, 0.0f);
  const int key = detectAndRenderKey(instance, frames, anySolo);
  for (int pad = 0; pad < kPadCount; ++pad) {
    if (!padRenders(instance.pads[pad], anySolo)) continue;
    if (pad == key)
      routePad(instance, out, pad, start, 0, frames, span.keyL, span.keyR, span.keySend);
    else
      renderPad(instance, out, pad, start, frames);
  }
}

// The send delay's return of sample i of the span.
void delayReturn(PluginInstance& instance, int i, double tempo, float& retL, float& retR) {
  retL = retR = 0.0f;
  if (instance.delay.enabled)
    delayProcess(instance.delay, instance.mix.span.sendL[i], instance.mix.span.sendR[i], instance.mix.hostRate, tempo,
                 retL, retR);
}

// Modes 0 and 2: the master chain into channels 0 and 1, one stage at a time over the span. Each
// stage's memory is short from one sample to the next, so the processor overlaps the samples of a
// stage, where a whole chain per sample would leave it waiting on one long sum.
void masterChain(PluginInstance& instance, const BlockOutputs& out, int start, int frames, double tempo) {
  MixState& mix = instance.mix;
  MixSpan& span = mix.span;
  float* const left = span.masterL;
  float* const right = span.masterR;
  for (int i = 0; i < frames; ++i) {
    glideMasterVolume(mix);
    float retL, retR;
    delayReturn(instance, i, tempo, retL, retR);
    float l = left[i] + retL * instance.delay.delayReturn;
    float r = right[i] + retR * instance.delay.delayReturn;
    processEqChain(instance.masterEq, l, r);
    left[i] = l * mix.masterVolCurrent;
    right[i] = r * mix.masterVolCurrent;
  }
  driveProcess(instance.drive, left, right, frames, mix.magicAmount, mix.hostRate);
  for (int i = 0; i < frames; ++i) glueProcess(instance.glue, left[i], right[i], kGlueAmount);
  float* const outL = out.channels[0] + start;
  float* const outR = out.channels[1] + start;
  for (int i = 0; i < frames; ++i) {
    outL[i] = safetyClip(left[i], mix.clipStateL);
    outR[i] = safetyClip(right[i], mix.clipStateR);
  }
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

struct BlockPeaks {
  float left = 0.0f, right = 0.0f, any = 0.0f;
};

// The delay, the master chain or the stems' stage, then the scope and the meters.
void finishSpan(PluginInstance& instance, const BlockOutputs& out, int start, int frames, double tempo,
                BlockPeaks& peaks) {
  MixState& mix = instance.mix;
  if (mix.outputMode == 1) {
    for (int i = 0; i < frames; ++i) {
      glideMasterVolume(mix);
      float retL, retR;
      delayReturn(instance, i, tempo, retL, retR);
      peaks.any = std::fmax(peaks.any, splitStage(instance, out, start + i, retL, retR));
    }
  } else {
    masterChain(instance, out, start, frames, tempo);
  }
  for (int u = start; u < start + frames; ++u) {
    const float left = out.channels[0][u];
    const float right = out.channels[1][u];
    mix.scopeRing[mix.scopeIndex] = (left + right) * 0.5f;
    mix.scopeIndex = (mix.scopeIndex + 1) % kScopeRingLength;
    peaks.left = std::fmax(peaks.left, std::fabs(left));
    peaks.right = std::fmax(peaks.right, std::fabs(right));
    peaks.any = std::fmax(peaks.any, std::fmax(std::fabs(left), std::fabs(right)));
  }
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
  tempo = tempoOrFallback(tempo);
  clockBlockStart(instance, transportRuns, ppqPosition, tempo);
  const bool anySolo = anyPadSoloed(instance.pads);

  // The control path runs ahead; the voices then render whole spans between its strikes.
  BlockPeaks peaks;
  for (int u = 0; u < sampleFrames;) {
    const int controlEnd = runControlAhead(instance, u, sampleFrames, transportRuns);
    while (u < controlEnd) {
      playStrikesUpTo(instance, u);
      const int end = std::min({controlEnd, nextStrikeFrame(instance.strikes, controlEnd), u + kMixSpanFrames});
      renderPads(instance, out, u, end - u, anySolo);
      finishSpan(instance, out, u, end - u, tempo, peaks);
      u = end;
    }
    endDeferring(instance.strikes);
  }
  carryQueuedNotes(instance.noteQueue, sampleFrames);
  mix.peakLeft = peaks.left;
  mix.peakRight = peaks.right;
  if (anyActive || transportRuns || repeatOn || peaks.any >= 0.000001f)
    mix.idleBlocks = 0;
  else
    mix.idleBlocks = mix.idleBlocks + 1 < 60 ? mix.idleBlocks + 1 : 60;
  instance.inRenderCount.fetch_sub(1);
}
