// The single voice of a pad: strikes, rendering and reset.
#pragma once

#include "engine/voice/pad_channel.h"

struct PluginInstance;

// Audio thread: chokes the pad's group, then starts the voice now or after `late` of a step.
void triggerPad(PluginInstance& instance, int pad, float velocity, float hostRate, int slice, bool reverse,
                float pitch, float cutoff, float resonance, float pan, float gate, float late, float send,
                double samplesPerStep);
// Audio thread: (re)starts the voice at once; refused while editing, empty or muted.
void startVoice(PadChannel& channel, float velocity, int slice, bool reverse, float hostRate, float pitch,
                float cutoff, float resonance, float pan, float gate, float send);
// Adds the voice's next stereo sample, after its EQ, to the two sums.
void renderVoice(PadChannel& channel, float& accL, float& accR, float duckGain);
// The voice's next `frames` samples, between strikes: sample u is what renderVoice would add
// with duckGains[u], times the smoothed volume it leaves, into left[u] and right[u].
void renderVoiceSpan(PadChannel& channel, const float* duckGains, int frames, float* left, float* right);
// A rate change: the voice stops and its glides snap.
void resetVoice(PadChannel& channel, float hostRate);
