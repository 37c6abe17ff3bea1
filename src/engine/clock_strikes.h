// The sequencer clock inside the engine: it plays the engine's patterns at the engine's rate, and
// its hits strike the pads that may sound.
#pragma once

#include "engine/engine.h"
#include "engine/render_loop.h"

// Once per block, before any clock step.
void startClockBlock(Engine& engine, const BlockTransport& transport, int frames);
// One sample of the running transport.
void stepClock(Engine& engine);
