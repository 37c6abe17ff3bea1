// Chopping one sound into sixteen pad sounds: slice J becomes pad J's sound.
#pragma once

#include <string>

#include "engine/voice/pad_channel.h"
#include "kits/pad_sample.h"

// The sixteen sounds, ready to install, and how long each slice lasts.
struct ChopPlan {
  PadSample sounds[kPadCount];
  float sliceSeconds[kPadCount] = {};
};

// Slices `source` by its own sixteen slices, or by its attacks (1.2 s or longer) or equal parts,
// and makes each slice a sound of its own with 2 ms fades, named "01_Name" .. "16_Name". Each keeps
// where in its file it came from. False, the plan untouched, for fewer than 16 frames.
bool planChop(const PadSample& source, ChopPlan& plan);

// Frames [cut.start, cut.end) of both channels (within both), faded in and out over `fade` frames
// (a quarter of the cut at most), with their pristine copies.
void copyFadedCut(const PadSample& from, SliceRange cut, std::uint32_t fade, PadSample& to);
// "01_Name" for pad 0 from "Name.wav": the sound name's part before its last '.', cut to 10
// characters ("Slice" when that is empty).
std::string chopSliceName(int pad, const std::string& sourceName);
