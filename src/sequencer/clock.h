// The sequencer clock: host or internal transport, swung steps, step triggers.
#pragma once

struct PluginInstance;

struct SequencerState {
  int currentPattern = 0;
};

// Once per block; transportRuns = host playing or internal play.
void clockBlockStart(PluginInstance& instance, bool transportRuns, double ppqPosition, double tempo);
// Once per sample while the transport runs.
void clockSample(PluginInstance& instance);
// Back to the start of the bar (transport stopped, or creation).
void resetClockPosition(SequencerState& state);
