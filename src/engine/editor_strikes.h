// Editor-thread pad strikes, handed to the audio thread so that only it writes voices.
//
// Each pad has a single-producer, single-consumer ring. The producer is any editor or
// host thread holding sampleMutex; the consumer is the render pass, which drains all
// rings at the start of each block in the order the strikes were made.
#pragma once

#include "engine/voice/voice_start.h"

struct Engine;

// Editor side: takes sampleMutex and queues a strike, played with slice 0, not reversed. A strike
// that finds the pad's ring full, or the mutex held past a caught fault, is dropped, as a busy pad
// ignores it.
void triggerPadLocked(Engine& engine, int pad, const VoiceStart& start, float late, double samplesPerStep);
// Audio side, at the start of each block before the idle check: plays every queued strike.
void drainEditorStrikes(Engine& engine);
