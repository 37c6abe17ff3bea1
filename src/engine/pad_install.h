// Putting a new sound on a pad against the running audio thread.
#pragma once

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/pad_edit_guard.h"

// A finished sound laid out as the pad will hold it, so the commit under the guard only swaps.
struct PreparedSample {
  std::string name;
  std::vector<float> left;
  std::vector<float> right;
  std::vector<float> pristineLeft;
  std::vector<float> pristineRight;
  int sampleRate = 0;
  bool isLoop = false;
};

// Inside a PadEditGuard: stops the voice, swaps the sound in (the old buffers leave in `prepared`,
// to be freed after the guard) and returns the pad's working values to the factory voice with the
// given choke group. False, the pad untouched, when the audio side stays busy.
bool installPadSound(Engine& engine, int pad, PreparedSample& prepared, int chokeGroup);

// Nothing may go on playing a sound that is being replaced.
void stopPadVoice(PadChannel& channel);

// Inside a PadEditGuard, the voice stopped: `change` rewrites the pad's sound (its slices, its name;
// nothing slow: the pad is silent meanwhile). False, nothing changed, when the audio side stays busy.
template <typename Change>
bool changePadSample(Engine& engine, int pad, Change change) {
  PadEditGuard guard(engine, pad);
  if (!guard.acquired()) return false;
  stopPadVoice(engine.pads[pad]);
  change(engine.pads[pad].sample);
  return true;
}

// A whole sound swapped in, its buffers and everything said about them (a file's sound, prepared
// off the guard). The pad's previous sound leaves in `loaded`; the voice settings stay.
bool installLoadedSample(Engine& engine, int pad, PadSample& loaded);
