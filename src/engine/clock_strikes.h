// The sequencer clock inside the engine: it plays the engine's patterns at the engine's rate, and
// its hits strike the pads that may sound.
#pragma once

#include "engine/engine.h"

// Once per block, before any clock step.
void startClockBlock(Engine& engine, bool transportRuns, double tempo);
// One sample of the running transport.
void stepClock(Engine& engine);
