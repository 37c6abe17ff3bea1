#include "sequencer/clock.h"

void clockBlockStart(PluginInstance&, bool, double, double) {}
void clockSample(PluginInstance&) {}
void resetClockPosition(SequencerState&) {}
