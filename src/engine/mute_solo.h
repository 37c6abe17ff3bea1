// The mute and solo rule every automatic strike obeys (steps, ratchets, note repeat).
#pragma once

#include "engine/voice/pad_channel.h"

inline bool anyPadSoloed(const PadChannel (&pads)[kPadCount]) {
  for (const PadChannel& pad : pads)
    if (pad.solo.load()) return true;
  return false;
}

// Muted pads never sound; while any pad is soloed only soloed pads do.
inline bool padAudible(const PadChannel& pad, bool anySolo) { return !pad.mute.load() && (!anySolo || pad.solo.load()); }
