// Cutting a pad's sound into slices: sixteen equal parts, or up to sixteen parts at its attacks.
#pragma once

#include <cstdint>

#include "kits/pad_sample.h"

// Sixteen equal slices of the left channel's frames, the last taking the remainder; none for an
// empty sound.
void makeEqualSlices(PadSample& sample);
// The upward zero crossing of the left channel within `window` frames of `position` (the nearest,
// the earlier of two as near); without one the quietest frame there; `position` for an empty range.
std::uint32_t snapToZeroCrossing(const PadSample& sample, std::uint32_t position, std::uint32_t window);
// Slices that start at the strongest attacks (10 ms blocks, at least 6 of them well apart), with the
// widest gaps halved until there are sixteen. Material too short, too quiet or too even for that
// gets sixteen equal parts, snapped to zero crossings where the audio allows.
void detectTransients(PadSample& sample);

// The rate slicing works at: a rate below 8000 Hz is taken as 44100 Hz.
int slicingRate(const PadSample& sample);
