#include "engine/note_repeat.h"

#include "engine/pad_strikes.h"
#include "engine/engine.h"
#include "engine/mute_solo.h"
#include "sequencer/step_division.h"

namespace {

constexpr double kShortestRepeat = 10.0;  // samples; shorter lengths do not repeat

// Where this sample lies in the repeat: 0 means strike.
std::uint32_t repeatPhase(NoteRepeatState& repeat, const SequencerState& clock, std::uint32_t period) {
  const std::uint32_t presses = repeat.presses.load(std::memory_order_acquire);
  const bool freshPress = presses != repeat.pressesSeen;
  repeat.pressesSeen = presses;
  // Running: the strikes keep the clock's grid, fractions of a sample carried as the steps carry them.
  if (clock.transportRuns) return samplesSinceBasePoint(clock);
  // Stopped: the clock's counter stands at 0, so count from the press (or from
  // where the running grid left off when the transport stopped under a held repeat).
  if (freshPress) return 0;
  return repeat.phase >= period - 1 ? 0 : repeat.phase + 1;
}

void strikeRepeatPads(Engine& engine) {
  const bool anySolo = anyPadSoloed(engine.pads);
  VoiceStart start;
  start.velocity = kRepeatVelocity;
  start.hostRate = engine.mix.hostRate;
  for (int pad = 0; pad < kPadCount; ++pad) {
    start.slice = pad;
    if (!engine.noteRepeat.repeatPads[pad].load() || !padAudible(engine.pads[pad], anySolo)) continue;
    restartPadVoice(engine, pad, start);
  }
}

}  // namespace

void pressRepeat(NoteRepeatState& repeat) {
  repeat.presses.fetch_add(1, std::memory_order_release);
  repeat.repeatActive.store(true, std::memory_order_release);
}

void releaseRepeat(NoteRepeatState& repeat) { repeat.repeatActive.store(false, std::memory_order_release); }

void noteRepeatTick(Engine& engine) {
  NoteRepeatState& repeat = engine.noteRepeat;
  // The clock's unswung step length is the repeat length: same division, tempo and rate.
  const double length = engine.sequencer.baseStepLength;
  if (!(length > kShortestRepeat)) return;
  repeat.phase = repeatPhase(repeat, engine.sequencer, wholeSamples(length));
  if (repeat.phase == 0) strikeRepeatPads(engine);
}
