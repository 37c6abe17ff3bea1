// The single voice of a pad: strikes, rendering and reset.
#pragma once

#include "engine/voice/pad_channel.h"

// Audio thread: a sounding voice of the choking pad's group goes into its release.
void chokeVoice(PadChannel& channel);
// Audio thread: starts the voice now, or after `late` of a step of samplesPerStep samples.
void triggerVoice(PadChannel& channel, const VoiceStart& start, float late, double samplesPerStep);
// Audio thread: (re)starts the voice at once; refused while editing, empty or muted.
void startVoice(PadChannel& channel, const VoiceStart& start);
// Where a span of the voice goes: sample u into left[u] and right[u], and, when `levels` is
// not null, the level the sidechain detector reads of the voice after sample u into levels[u].
struct SpanOutput {
  float* left;
  float* right;
  float* levels = nullptr;

  SpanOutput from(int u) const { return {left + u, right + u, levels ? levels + u : nullptr}; }
};

// The voice's next `frames` samples after its EQ, between strikes, times the smoothed volume,
// with duckGains[u] applied.
void renderVoiceSpan(PadChannel& channel, const float* duckGains, int frames, SpanOutput to);
// True when the voice has nothing to play or to start: it is then left as a span of it would
// leave it, and that span would be silence, so it need not be rendered.
bool voiceRests(PadChannel& channel);
// A rate change: the voice stops and its glides snap.
void resetVoice(PadChannel& channel, float hostRate);
