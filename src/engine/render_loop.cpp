#include "engine/render_loop.h"

#include <algorithm>
#include <cmath>

#include "engine/clock_strikes.h"
#include "engine/editor_strikes.h"
#include "engine/mute_solo.h"
#include "engine/pad_edit_guard.h"
#include "engine/voice/voice.h"
#include "shared/sample_spans.h"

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
  // With no note due, no clock and no repeat the samples only move the deferral's frame on.
  if (engine.noteQueue.count == 0 && !transportRuns && !engine.noteRepeat.repeatActive) {
    if (from >= frames || strikesNearlyFull(engine.strikes)) return from;
    deferStrikes(engine.strikes, frames - 1);
    return frames;
  }
  int u = from;
  for (; u < frames && !strikesNearlyFull(engine.strikes); ++u) {
    deferStrikes(engine.strikes, u);
    if (engine.noteQueue.count > 0) playDueNotes(engine, u);
    if (transportRuns) stepClock(engine);
    if (engine.noteRepeat.repeatActive) noteRepeatTick(engine);
  }
  return u;
}

// One pad over the span, and its send. A late start firing inside the span changes the hit's send,
// so the span is split where it fires.
SpanSend renderPadSpan(PadChannel& channel, const float* duck, int frames, SpanOutput to) {
  SpanSend send;
  const bool waits = channel.pendingTrigger && channel.pendingDelay > 0;
  send.split = waits && channel.pendingDelay < frames ? channel.pendingDelay : frames;
  renderVoiceSpan(channel, duck, send.split, to);
  send.before = send.after = channel.sendAmount;
  if (send.split < frames) {
    renderVoiceSpan(channel, duck + send.split, frames - send.split, to.from(send.split));
    send.after = channel.sendAmount;
  }
  return send;
}

bool voiceMaySound(const PadChannel& pad, bool anySolo) {
  return padRenders(pad, anySolo) && (pad.playing || pad.pendingTrigger);
}

// Whether any voice that may sound in the span applies the detector's gain.
bool anyVoiceDucks(const Engine& engine, bool anySolo) {
  for (const PadChannel& pad : engine.pads)
    if (voiceMaySound(pad, anySolo) && pad.duck.load() > 0.0f) return true;
  return false;
}

// The detector runs each sample before the voices, on its key pad's previous sample. A key that
// sounds, or may start, in the span therefore renders first, and the detector follows the levels
// it left; a key that ducks itself must render sample by sample beside the detector. Any other
// key's level cannot change in the span. Without a ducking voice only the envelope (and the
// meter) need following. Returns the key rendered so, or -1.
int detectAndRenderKey(Engine& engine, int frames, bool anySolo) {
  MixSpan& span = engine.mix.span;
  SidechainState& detector = engine.sidechain;
  const float rate = engine.mix.hostRate;
  const int key = detector.scSource.load(std::memory_order_relaxed);
  const bool early = key >= 0 && key < kPadCount && voiceMaySound(engine.pads[key], anySolo);
  float* const gains = anyVoiceDucks(engine, anySolo) ? span.duck : nullptr;
  // Where no gain is worked out the voices see none; they read their depth once per span.
  std::fill_n(span.duck, frames, 1.0f);
  if (early && engine.pads[key].duck.load() > 0.0f) {
    PadChannel& channel = engine.pads[key];
    span.keySend = SpanSend{frames, channel.sendAmount, channel.sendAmount};
    for (int i = 0; i < frames; ++i) {
      span.duck[i] = sidechainGain(detector, engine.pads, rate);
      const bool pending = channel.pendingTrigger;
      renderVoiceSpan(channel, &span.duck[i], 1, {&span.keyL[i], &span.keyR[i]});
      // The sample where its late start fires takes the new hit's send.
      if (pending && !channel.pendingTrigger) span.keySend = SpanSend{i, span.keySend.before, channel.sendAmount};
    }
    return key;
  }
  span.keyLevels[0] = keyLevelNow(detector, engine.pads);
  if (early)
    span.keySend = renderPadSpan(engine.pads[key], span.duck, frames, {span.keyL, span.keyR, span.keyLevels + 1});
  else
    std::fill_n(span.keyLevels + 1, frames - 1, span.keyLevels[0]);
  sidechainSpan(detector, span.keyLevels, frames, rate, gains);
  return early ? key : -1;
}

// Every pad over the span, in pad order into each sum. A resting voice adds nothing.
void renderPads(Engine& engine, const BlockOutputs& out, int start, int frames, bool anySolo) {
  MixSpan& span = engine.mix.span;
  for (float* sum : {span.masterL, span.masterR, span.sendL, span.sendR}) std::fill_n(sum, frames, 0.0f);
  const int key = detectAndRenderKey(engine, frames, anySolo);
  for (int pad = 0; pad < kPadCount; ++pad) {
    PadChannel& channel = engine.pads[pad];
    if (!padRenders(channel, anySolo)) continue;
    const int bus = channel.bus.load();
    if (pad == key) {
      routePad(engine.mix, out, pad, bus, start, frames, span.keyL, span.keyR, span.keySend);
    } else if (!voiceRests(channel)) {
      const SpanSend send = renderPadSpan(channel, span.duck, frames, {span.padL, span.padR});
      routePad(engine.mix, out, pad, bus, start, frames, span.padL, span.padR, send);
    }
  }
}

// The send delay over the span's send sums into its return; false where it returned nothing.
bool runDelay(Engine& engine, int frames, double tempo) {
  MixSpan& span = engine.mix.span;
  return engine.delay.enabled && delaySpan(engine.delay, span.sendL, span.sendR, frames, engine.mix.hostRate, tempo,
                                           span.returnL, span.returnR);
}

// Modes 0 and 2: the master chain into channels 0 and 1, one stage at a time over the span. Each
// stage's memory is short from one sample to the next, so the processor overlaps the samples of a
// stage, where a whole chain per sample would leave it waiting on one long sum.
void masterChain(Engine& engine, const BlockOutputs& out, int start, int frames, bool returned) {
  MixState& mix = engine.mix;
  MixSpan& span = mix.span;
  float* const left = span.masterL;
  float* const right = span.masterR;
  addDelayReturn(mix, frames, returned, engine.delay.delayReturn);
  processEqSpan(engine.masterEq, left, right, frames);
  scaleSpan(left, span.volume, frames);
  scaleSpan(right, span.volume, frames);
  driveProcess(engine.drive, left, right, frames, mix.magicAmount.load(), mix.hostRate);
  glueSpan(engine.glue, left, right, frames, kGlueAmount);
  safetyClipSpan(mix.clip, left, right, out.channels[0] + start, out.channels[1] + start, frames);
}

// The delay, the master chain or the stems' stage, then the scope and the meters.
void finishSpan(Engine& engine, const BlockOutputs& out, int start, int frames, double tempo, BlockPeaks& peaks) {
  MixState& mix = engine.mix;
  const bool returned = runDelay(engine, frames, tempo);
  glideMasterVolume(mix, frames);
  if (mix.outputMode.load() == 1)
    peaks.any = std::fmax(peaks.any, splitStage(mix, out, start, frames, returned, engine.delay.delayReturn));
  else
    masterChain(engine, out, start, frames, returned);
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
  mix.hostPlaying.store(transport.hostPlaying);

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
