// A saved state's edit chains back on the pads: on their own, or with the kit change that comes
// before them.
#pragma once

#include <cstddef>

#include "engine/engine.h"
#include "engine/pad_install.h"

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

// The new sounds of a kit change, made one after the other in any order and put on the pads; every
// call comes from the thread that called installSoundsWithEdits.
class PadSoundSource {
 public:
  virtual int sampleRate() const = 0;
  // Each pad's length, known before its sound is made.
  virtual std::size_t frames(int pad) const = 0;
  // Called for each pad once, in any order; called again for the same pad after a fault stopped
  // it, it starts that pad over. False: the pad keeps the sound it has.
  virtual bool make(int pad, PreparedSample& sound) = 0;
  // Swaps the sound in, edits and all (inside a PadEditGuard; the old buffers leave in `sound`).
  virtual void install(int pad, PreparedSample& sound) = 0;

 protected:
  ~PadSoundSource() = default;
};

// A kit change that brings a saved state's chains with it: while the caller's thread makes the
// sixteen sounds, longest chain first, the other threads replay each present pad's chain over its
// new sound as soon as that is made, and every pad is then installed with its edits. A pad whose
// chain could not be computed that way gets its sound alone, for restorePadEdits to finish.
void installSoundsWithEdits(const PadEditRecords (&pads)[kPadCount], PadSoundSource& source);
