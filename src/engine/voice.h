// The single voice of a pad: strikes, rendering and reset.
#pragma once

#include "engine/pad_channel.h"

struct PluginInstance;

void triggerPad(PluginInstance& instance, int pad, float velocity, float hostRate, int slice, bool reverse,
                float pitch, float cutoff, float resonance, float pan, float gate, float late, float send,
                double samplesPerStep);
// Editor-thread strikes: serialised against sample replacement, handed to the audio thread.
void triggerPadLocked(PluginInstance& instance, int pad, float velocity, float hostRate, float pitch,
                      float cutoff, float resonance, float pan, float gate, float late, float send,
                      double samplesPerStep);
void renderVoice(PadChannel& channel, float& accL, float& accR, float duckGain);
void resetVoice(PadChannel& channel, float hostRate);
