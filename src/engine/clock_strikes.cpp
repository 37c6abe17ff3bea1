/*
 * Connects the sequencer to the pads. startClockBlock passes the host's transport to the sequencer
 * for a block; stepClock then advances it one sample at a time, collects the hits in
 * engine.stepHits and strikes each audible pad with the step's own settings.
 */
#include "engine/clock_strikes.h"

#include "engine/mute_solo.h"

static_assert(kLaneCount == kPadCount, "lane k belongs to pad k");

namespace {

ClockSources sourcesOf(Engine& engine) { return ClockSources{engine.patterns, engine.random}; }

VoiceStart stepStart(const StepHit& hit, float hostRate) {
  const StepCell& cell = hit.cell;
  VoiceStart start;
  start.velocity = hit.velocity;
  start.hostRate = hostRate;
  start.slice = hit.pad;
  start.reverse = cell.reverse;
  start.pitch = cell.pitch;
  start.cutoff = cell.cutoff;
  start.resonance = cell.resonance;
  start.pan = cell.pan;
  start.gate = cell.gate;
  start.send = cell.delaySend;
  return start;
}

}  // namespace

void startClockBlock(Engine& engine, const BlockTransport& transport, int frames) {
  const ClockBlock block{transport.hostPlaying, transport.tempo,         engine.mix.hostRate,
                         frames,                transport.positionValid, transport.ppqPosition};
  clockBlockStart(engine.sequencer, sourcesOf(engine), block);
}

void stepClock(Engine& engine) {
  StepHits& hits = engine.stepHits;
  clockSample(engine.sequencer, sourcesOf(engine), hits);
  if (hits.count == 0) return;
  // Solo on one pad can silence others, so it is looked up across all pads, once and only when
  // there are hits.
  const bool anySolo = anyPadSoloed(engine.pads);
  for (int k = 0; k < hits.count; ++k) {
    const StepHit& hit = hits.hits[k];
    // A muted hit is dropped here, after the sequencer has already advanced.
    if (!padAudible(engine.pads[hit.pad], anySolo)) continue;
    strikePad(engine, hit.pad, stepStart(hit, engine.mix.hostRate), hit.late, engine.sequencer.baseStepLength);
  }
}
