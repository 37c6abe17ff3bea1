#include "engine/render_loop.h"

#include <algorithm>
#include <cmath>

#include "engine/clock_strikes.h"
#include "engine/editor_strikes.h"
#include "engine/master/safety_clip.h"
#include "engine/mute_solo.h"
#include "engine/pad_edit_guard.h"
#include "engine/voice/voice.h"

namespace {

bool anyVoiceActive(const Engine& engine) {
  for (const PadChannel& pad : engine.pads)
    if (pad.playing || pad.pendingTrigger) return true;
  return false;
}

// A soloed-out pad is not rendered at all, so that it resumes where it stood.
bool padRenders(const PadChannel& pad, bool anySolo) { return !anySolo || pad.solo.load(); }

// The notes, the clock and the repeat, sample by sample from `from`, ahead of the voices: their
// strikes wait for the voices. Stops early where the list could not take another sample's strikes.
int runControlAhead(Engine& engine, int from, int frames, bool transportRuns) {
  int u = from;
  for (; u < frames && !strikesNearlyFull(engine.strikes); ++u) {
    deferStrikes(engine.strikes, u);
    if (engine.noteQueue.count > 0) playDueNotes(engine, u);
    if (transportRuns) stepClock(engine);
    if (engine.noteRepeat.repeatActive) noteRepeatTick(engine);
  }
  return u;
}

// The detector runs each sample before the voices, on its key pad's previous sample. So a key that
// sounds, or may start, in the span renders sample by sample beside it; any other key's level
// cannot change in the span. Returns the key rendered so, or -1.
int detectAndRenderKey(Engine& engine, int frames, bool anySolo) {
  MixSpan& span = engine.mix.span;
  const int key = engine.sidechain.scSource.load(std::memory_order_relaxed);
  const bool early = key >= 0 && key < kPadCount && padRenders(engine.pads[key], anySolo) &&
                     (engine.pads[key].playing || engine.pads[key].pendingTrigger);
  for (int i = 0; i < frames; ++i) {
    span.duck[i] = sidechainGain(engine.sidechain, engine.pads, engine.mix.hostRate);
    if (!early) continue;
    renderVoiceSpan(engine.pads[key], &span.duck[i], 1, &span.keyL[i], &span.keyR[i]);
    span.keySend[i] = engine.pads[key].sendAmount;  // a late start inside the span changes it
  }
  return early ? key : -1;
}

// One pad over the span. A late start firing inside it changes the hit's send, so the span is
// split where it fires.
void renderPad(Engine& engine, const BlockOutputs& out, int pad, int start, int frames) {
  MixSpan& span = engine.mix.span;
  PadChannel& channel = engine.pads[pad];
  const int bus = channel.bus.load();
  for (int first = 0; first < frames;) {
    const bool waits = channel.pendingTrigger && channel.pendingDelay > 0;
    const int last = waits && channel.pendingDelay < frames - first ? first + channel.pendingDelay : frames;
    renderVoiceSpan(channel, span.duck + first, last - first, span.padL + first, span.padR + first);
    std::fill(span.padSend + first, span.padSend + last, channel.sendAmount);
    routePad(engine.mix, out, pad, bus, start, first, last, span.padL, span.padR, span.padSend);
    first = last;
  }
}

// Every pad over the span, in pad order into each sum.
void renderPads(Engine& engine, const BlockOutputs& out, int start, int frames, bool anySolo) {
  MixSpan& span = engine.mix.span;
  for (float* sum : {span.masterL, span.masterR, span.sendL, span.sendR}) std::fill_n(sum, frames, 0.0f);
  const int key = detectAndRenderKey(engine, frames, anySolo);
  for (int pad = 0; pad < kPadCount; ++pad) {
    if (!padRenders(engine.pads[pad], anySolo)) continue;
    if (pad == key)
      routePad(engine.mix, out, pad, engine.pads[pad].bus.load(), start, 0, frames, span.keyL, span.keyR,
               span.keySend);
    else
      renderPad(engine, out, pad, start, frames);
  }
}

// The send delay's return of sample i of the span.
void delayReturn(Engine& engine, int i, double tempo, float& retL, float& retR) {
  retL = retR = 0.0f;
  if (engine.delay.enabled)
    delayProcess(engine.delay, engine.mix.span.sendL[i], engine.mix.span.sendR[i], engine.mix.hostRate, tempo, retL,
                 retR);
}

// Modes 0 and 2: the master chain into channels 0 and 1, one stage at a time over the span. Each
// stage's memory is short from one sample to the next, so the processor overlaps the samples of a
// stage, where a whole chain per sample would leave it waiting on one long sum.
void masterChain(Engine& engine, const BlockOutputs& out, int start, int frames, double tempo) {
  MixState& mix = engine.mix;
  MixSpan& span = mix.span;
  float* const left = span.masterL;
  float* const right = span.masterR;
  const float volume = mix.masterVolTarget.load();
  for (int i = 0; i < frames; ++i) {
    glideMasterVolume(mix, volume);
    float retL, retR;
    delayReturn(engine, i, tempo, retL, retR);
    float l = left[i] + retL * engine.delay.delayReturn;
    float r = right[i] + retR * engine.delay.delayReturn;
    processEqChain(engine.masterEq, l, r);
    left[i] = l * mix.masterVolCurrent;
    right[i] = r * mix.masterVolCurrent;
  }
  driveProcess(engine.drive, left, right, frames, mix.magicAmount.load(), mix.hostRate);
  for (int i = 0; i < frames; ++i) glueProcess(engine.glue, left[i], right[i], kGlueAmount);
  float* const outL = out.channels[0] + start;
  float* const outR = out.channels[1] + start;
  for (int i = 0; i < frames; ++i) {
    outL[i] = safetyClip(left[i], mix.clipStateL);
    outR[i] = safetyClip(right[i], mix.clipStateR);
  }
}

// The delay, the master chain or the stems' stage, then the scope and the meters.
void finishSpan(Engine& engine, const BlockOutputs& out, int start, int frames, double tempo, BlockPeaks& peaks) {
  MixState& mix = engine.mix;
  if (mix.outputMode.load() == 1) {
    const float volume = mix.masterVolTarget.load();
    for (int i = 0; i < frames; ++i) {
      glideMasterVolume(mix, volume);
      float retL, retR;
      delayReturn(engine, i, tempo, retL, retR);
      const float wetL = retL * engine.delay.delayReturn;
      const float wetR = retR * engine.delay.delayReturn;
      peaks.any = std::fmax(peaks.any, splitStage(mix, out, start + i, wetL, wetR));
    }
  } else {
    masterChain(engine, out, start, frames, tempo);
  }
  meterSpan(mix, out, start, frames, peaks);
}

}  // namespace

void renderBlock(Engine& engine, float** outputs, int numOutputs, int sampleFrames, const BlockTransport& transport) {
  if (sampleFrames < 1) return;
  if (!outputs || numOutputs < 2 || !outputs[0] || !outputs[1]) return;
  enterAudioPass(engine, AudioPass::render);
  MixState& mix = engine.mix;
  const BlockOutputs out{outputs, numOutputs < kMaxOutputs ? numOutputs : kMaxOutputs};
  clearOutputs(out, sampleFrames);
  drainEditorStrikes(engine);
  limitQueuedNotes(engine.noteQueue, sampleFrames);

  startClockBlock(engine, transport, sampleFrames);
  const bool transportRuns = engine.sequencer.transportRuns;
  const bool repeatOn = engine.noteRepeat.repeatActive;
  const bool anyActive = anyVoiceActive(engine) || engine.noteQueue.count > 0;
  if (!anyActive && !transportRuns && !repeatOn) {
    if (mix.idleBlocks >= kIdleBlocksBeforeSleep) {
      mix.masterVolCurrent = mix.masterVolTarget.load();
      mix.peakLeft.store(0.0f);
      mix.peakRight.store(0.0f);
      leaveAudioPass(engine, AudioPass::render);
      return;
    }
  } else {
    mix.idleBlocks = 0;
  }
  const double tempo = tempoOrFallback(transport.tempo);
  const bool anySolo = anyPadSoloed(engine.pads);

  // The control path runs ahead; the voices then render whole spans between its strikes.
  BlockPeaks peaks;
  for (int u = 0; u < sampleFrames;) {
    const int controlEnd = runControlAhead(engine, u, sampleFrames, transportRuns);
    while (u < controlEnd) {
      playStrikesUpTo(engine, u);
      const int end = std::min({controlEnd, nextStrikeFrame(engine.strikes, controlEnd), u + kMixSpanFrames});
      renderPads(engine, out, u, end - u, anySolo);
      finishSpan(engine, out, u, end - u, tempo, peaks);
      u = end;
    }
    endDeferring(engine.strikes);
  }
  mix.peakLeft.store(peaks.left);
  mix.peakRight.store(peaks.right);
  if (anyActive || transportRuns || repeatOn || peaks.any >= 0.000001f)
    mix.idleBlocks = 0;
  else
    mix.idleBlocks = mix.idleBlocks + 1 < 60 ? mix.idleBlocks + 1 : 60;
  leaveAudioPass(engine, AudioPass::render);
}
