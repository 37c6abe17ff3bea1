#include "engine/pad_strikes.h"

#include "engine/voice/voice.h"
#include "host/plugin_instance.h"

namespace {

void play(PluginInstance& instance, const PadStrike& strike) {
  const VoiceStart& s = strike.start;
  if (strike.chokes)
    triggerPad(instance, strike.pad, s.velocity, s.hostRate, s.slice, s.reverse, s.pitch, s.cutoff, s.resonance,
               s.pan, s.gate, strike.late, s.send, strike.samplesPerStep);
  else if (strike.pad >= 0 && strike.pad < kPadCount)
    startVoice(instance.pads[strike.pad], s.velocity, s.slice, s.reverse, s.hostRate, s.pitch, s.cutoff,
               s.resonance, s.pan, s.gate, s.send);
}

void strike(PluginInstance& instance, PadStrike strike) {
  PadStrikeList& list = instance.strikes;
  // Never dropped: the control path stops running ahead long before the list could fill.
  if (!list.deferring || list.count >= kPadStrikeLimit) {
    play(instance, strike);
    return;
  }
  strike.frame = list.frame;
  list.strikes[list.count++] = strike;
}

}  // namespace

void strikePad(PluginInstance& instance, int pad, const VoiceStart& start, float late, double samplesPerStep) {
  strike(instance, PadStrike{0, pad, true, start, late, samplesPerStep});
}

void restartPadVoice(PluginInstance& instance, int pad, const VoiceStart& start) {
  strike(instance, PadStrike{0, pad, false, start, 0.0f, 0.0});
}

void deferStrikes(PadStrikeList& list, int frame) {
  list.deferring = true;
  list.frame = frame;
}

bool strikesNearlyFull(const PadStrikeList& list) { return list.count > kPadStrikeLimit - kStrikesPerSampleLimit; }

void playStrikesUpTo(PluginInstance& instance, int frame) {
  PadStrikeList& list = instance.strikes;
  while (list.played < list.count && list.strikes[list.played].frame <= frame) play(instance, list.strikes[list.played++]);
}

int nextStrikeFrame(const PadStrikeList& list, int otherwise) {
  return list.played < list.count ? list.strikes[list.played].frame : otherwise;
}

void endDeferring(PadStrikeList& list) {
  list.deferring = false;
  list.count = list.played = 0;
}
