// The single voice of a pad: strikes, rendering and reset.
#pragma once

#include "engine/voice/pad_channel.h"

struct Engine;

// Audio thread: chokes the pad's group, then starts the voice now or after `late` of a step.
void triggerPad(Engine& engine, int pad, const VoiceStart& start, float late, double samplesPerStep);
// Audio thread: (re)starts the voice at once; refused while editing, empty or muted.
void startVoice(PadChannel& channel, const VoiceStart& start);
// Adds the voice's next stereo sample, after its EQ, to the two sums.
void renderVoice(PadChannel& channel, float& accL, float& accR, float duckGain);
// The voice's next `frames` samples, between strikes: sample u is what renderVoice would add
// with duckGains[u], times the smoothed volume it leaves, into left[u] and right[u].
void renderVoiceSpan(PadChannel& channel, const float* duckGains, int frames, float* left, float* right);
// A rate change: the voice stops and its glides snap.
void resetVoice(PadChannel& channel, float hostRate);
