// Putting a new sound on a pad against the running audio thread.
#pragma once

#include <string>
#include <vector>

#include "engine/engine.h"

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

// Inside a PadEditGuard: stops the voice and swaps a whole sound in, its buffers and everything
// said about them (a file's sound, prepared off the guard). The pad's previous sound leaves in
// `loaded`; the voice settings stay. False, the pad untouched, when the audio side stays busy.
bool installLoadedSample(Engine& engine, int pad, PadSample& loaded);
