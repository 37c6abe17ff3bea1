// Putting a new sound on a pad against the running audio thread.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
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
  // The edits left and right already carry over the pristine buffers.
  SampleEdit editList[kMaxSampleEdits] = {};
  int editCount = 0;
};

// The voice a pad gets with a sound of its kit, in the engine's units; the choke group comes with
// the pad. Routing, duck, mute and solo are the user's and no part of it.
struct PadVoice {
  float volume;  // linear
  float pan;
  int pitch;     // semitones
  float fine;    // cents
  float gate;    // seconds
  int filterMode;
  float cutoff;  // Hz
  float resonance;
  float attack;  // seconds
  float decay;   // seconds
  float sustain;
  float release;  // seconds
};

constexpr PadVoice kFactoryVoice{.volume = 0.9f,
                                 .pan = 0.0f,
                                 .pitch = 0,
                                 .fine = 0.0f,
                                 .gate = 0.5f,
                                 .filterMode = FilterLowPass,
                                 .cutoff = 20000.0f,
                                 .resonance = 0.0f,
                                 .attack = 0.001f,
                                 .decay = 0.4f,
                                 .sustain = 0.0f,
                                 .release = 0.05f};

// Inside a PadEditGuard: stops the voice, swaps the sound in (the old buffers leave in `prepared`,
// to be freed after the guard) and returns the pad's working values to the factory voice with the
// given choke group. False, the pad untouched, when the audio side stays busy.
bool installPadSound(Engine& engine, int pad, PreparedSample& prepared, int chokeGroup);

// The same for a pad's sound made again (at another rate): the voice settings, choke group and
// browse folder stay. False, the pad untouched, when its sampleGeneration is no longer
// `generation` (some other writer changed it since) or the audio side stays busy.
bool replacePadSound(Engine& engine, int pad, PreparedSample& prepared, std::uint32_t generation);

// Nothing may go on playing a sound that is being replaced.
void stopPadVoice(PadChannel& channel);

// Inside a PadEditGuard, the voice stopped: `change` rewrites the pad's sound (its slices, its name;
// nothing slow: the pad is silent meanwhile). False, nothing changed, when the audio side stays busy.
// `held`: sampleMutex, when the caller already holds it (see PadEditGuard).
template <typename Change>
bool changePadSample(Engine& engine, int pad, std::unique_lock<std::mutex> held, Change change) {
  PadEditGuard guard(engine, pad, std::move(held));
  if (!guard.acquired()) return false;
  stopPadVoice(engine.pads[pad]);
  change(engine.pads[pad].sample);
  return true;
}

template <typename Change>
bool changePadSample(Engine& engine, int pad, Change change) {
  return changePadSample(engine, pad, std::unique_lock<std::mutex>(), change);
}

// A whole sound swapped in, its buffers and everything said about them (a file's sound, prepared
// off the guard). The pad's previous sound leaves in `loaded`; the voice settings stay.
bool installLoadedSample(Engine& engine, int pad, PadSample& loaded);
