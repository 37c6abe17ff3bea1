// A pad's sample edit chain against the running audio thread. Every operation computes the new
// buffers on copies while holding sampleMutex (so no other writer changes the sample meanwhile,
// and the audio thread is not held up), then swaps them in under the pad's PadEditGuard, silencing
// the pad as it does. False, the pad untouched, when the operation is refused, the mutex cannot be
// had or the audio side stays busy; memory running out also refuses.
#pragma once

#include "engine/engine.h"
#include "engine/pad_install.h"

// Appends one record and applies it. Refused for a pad outside 0..15, a record no chain may hold
// (unknown type, non-finite numbers) and a full chain: a 33rd edit would have to forget the first
// while keeping its effect, and the saved chain would no longer rebuild the sound.
bool pushPadEdit(Engine& engine, int pad, const SampleEdit& edit);
// Rebuilds from the pristine buffers without the last record; false when there is none.
bool undoPadEdit(Engine& engine, int pad);
// Back to the pristine buffers with an empty chain.
bool resetPadEdits(Engine& engine, int pad);
// A chain as a saved state lists it for one pad.
struct PadEditRecords {
  bool present = false;  // false: the pad's chain stays as it is
  int count = 0;
  SampleEdit edits[kMaxSampleEdits] = {};
};
// State restore: each present pad's chain becomes the records isSampleEditRecord accepts, at most
// 32 of them, applied in order to the pristine buffers; a pad whose chain already is that list
// changes nothing. The pads are computed on a few threads at once, each as it would be alone,
// then swapped in one by one (a pad some other writer changed meanwhile is computed again).
// The number of pads changed.
int restorePadEdits(Engine& engine, const PadEditRecords (&pads)[kPadCount]);

// The new sounds of a kit change, made one after the other on the caller's thread (they draw on
// one noise stream) and put on the pads.
class PadSoundSource {
 public:
  virtual int sampleRate() const = 0;
  // Each pad's length, known before its sound is made.
  virtual std::size_t frames(int pad) const = 0;
  // Called for the pads in order; called again for the same pad after a fault stopped it, it
  // starts that pad over. False: the pad keeps the sound it has.
  virtual bool make(int pad, PreparedSample& sound) = 0;
  // Swaps the sound in, edits and all (inside a PadEditGuard; the old buffers leave in `sound`).
  virtual void install(int pad, PreparedSample& sound) = 0;

 protected:
  ~PadSoundSource() = default;
};

// A kit change that brings a saved state's chains with it: while the caller's thread makes the
// sixteen sounds, the other threads replay each present pad's chain over its new sound as soon as
// that is made, and every pad is then installed with its edits. A pad whose chain could not be
// computed that way gets its sound alone, for restorePadEdits to finish.
void installSoundsWithEdits(const PadEditRecords (&pads)[kPadCount], PadSoundSource& source);
// The pad's chain as it stands, taken under sampleMutex so that no writer is halfway through it.
int copyPadEdits(Engine& engine, int pad, SampleEdit (&edits)[kMaxSampleEdits]);
