// The single voice of a pad: strikes, rendering and reset.
#pragma once

#include "engine/voice/pad_channel.h"

// Audio thread: a sounding voice of the choking pad's group goes into its release.
void chokeVoice(PadChannel& channel);
// Audio thread: starts the voice now, or after `late` of a step of samplesPerStep samples.
void triggerVoice(PadChannel& channel, const VoiceStart& start, float late, double samplesPerStep);
// Audio thread: (re)starts the voice at once; refused while editing, empty or muted.
void startVoice(PadChannel& channel, const VoiceStart& start);
// The voice's next `frames` samples after its EQ, between strikes, times the smoothed volume,
// with duckGains[u] applied, into left[u] and right[u].
void renderVoiceSpan(PadChannel& channel, const float* duckGains, int frames, float* left, float* right);
// A rate change: the voice stops and its glides snap.
void resetVoice(PadChannel& channel, float hostRate);
