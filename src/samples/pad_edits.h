// A pad's sample edit chain against the running audio thread. Every operation computes the new
// buffers on copies while holding sampleMutex (so no other writer changes the sample meanwhile,
// and the audio thread is not held up), then swaps them in under the pad's PadEditGuard, silencing
// the pad as it does. False, the pad untouched, when the operation is refused, the mutex cannot be
// had or the audio side stays busy; memory running out also refuses.
#pragma once

#include "engine/engine.h"

// Appends one record and applies it. Refused for a pad outside 0..15, a record no chain may hold
// (unknown type, non-finite numbers) and a full chain: a 33rd edit would have to forget the first
// while keeping its effect, and the saved chain would no longer rebuild the sound.
bool pushPadEdit(Engine& engine, int pad, const SampleEdit& edit);
// Rebuilds from the pristine buffers without the last record; false when there is none.
bool undoPadEdit(Engine& engine, int pad);
// Back to the pristine buffers with an empty chain.
bool resetPadEdits(Engine& engine, int pad);
// The pad's chain as it stands, taken under sampleMutex so that no writer is halfway through it.
int copyPadEdits(Engine& engine, int pad, SampleEdit (&edits)[kMaxSampleEdits]);
