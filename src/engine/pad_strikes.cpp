/*
 * Plays a strike at once or stores it with the control path's frame, depending on list.deferring.
 * deferStrikes sets the frame that the following strikes are stamped with, so it must not go
 * backwards if the list is to stay in play order. playStrikesUpTo works through the list from its
 * front, and endDeferring empties it.
 */
#include "engine/pad_strikes.h"

#include "engine/voice/voice.h"
#include "engine/engine.h"

void triggerPad(Engine& engine, int pad, const VoiceStart& start, float late, double samplesPerStep) {
  if (pad < 0 || pad >= kPadCount) return;
  engine.mix.idleBlocks = 0;
  // Before the checks: a muted or empty pad still silences its group.
  const int group = engine.pads[pad].chokeGroup.load();
  // Group 0 means no group; without this test pads outside any group would choke one another.
  if (group > 0)
    for (int k = 0; k < kPadCount; ++k)
      if (k != pad && engine.pads[k].chokeGroup.load() == group) chokeVoice(engine.pads[k]);
  triggerVoice(engine.pads[pad], start, late, samplesPerStep);
}

namespace {

void play(Engine& engine, const PadStrike& strike) {
  if (strike.chokes)
    triggerPad(engine, strike.pad, strike.start, strike.late, strike.samplesPerStep);
  else if (strike.pad >= 0 && strike.pad < kPadCount)
    startVoice(engine.pads[strike.pad], strike.start);
}

void strike(Engine& engine, PadStrike strike) {
  PadStrikeList& list = engine.strikes;
  // Never dropped: the control path stops running ahead long before the list could fill.
  if (!list.deferring || list.count >= kPadStrikeLimit) {
    play(engine, strike);
    return;
  }
  strike.frame = list.frame;
  list.strikes[list.count++] = strike;
}

}  // namespace

void strikePad(Engine& engine, int pad, const VoiceStart& start, float late, double samplesPerStep) {
  strike(engine, PadStrike{0, pad, true, start, late, samplesPerStep});
}

void restartPadVoice(Engine& engine, int pad, const VoiceStart& start) {
  strike(engine, PadStrike{0, pad, false, start, 0.0f, 0.0});
}

void deferStrikes(PadStrikeList& list, int frame) {
  list.deferring = true;
  list.frame = frame;
}

// The limit is 608 and one sample is allotted 304 strikes, so a list of 304 still has room for a
// full sample, and 305 counts as nearly full.
bool strikesNearlyFull(const PadStrikeList& list) { return list.count > kPadStrikeLimit - kStrikesPerSampleLimit; }

void playStrikesUpTo(Engine& engine, int frame) {
  PadStrikeList& list = engine.strikes;
  while (list.played < list.count && list.strikes[list.played].frame <= frame) play(engine, list.strikes[list.played++]);
}

int nextStrikeFrame(const PadStrikeList& list, int otherwise) {
  return list.played < list.count ? list.strikes[list.played].frame : otherwise;
}

void endDeferring(PadStrikeList& list) {
  list.deferring = false;
  // Strikes not yet played are discarded here, so playStrikesUpTo has to reach the last one first.
  list.count = list.played = 0;
}
