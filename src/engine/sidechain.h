// Sidechain ducking: a detector on the pads' output levels.
#pragma once

#include "engine/pad_channel.h"

struct SidechainState {
};

void resetSidechain(SidechainState& state);
// The duck gain for this sample (1.0 when the sidechain is off).
float sidechainGain(SidechainState& state, const PadChannel (&pads)[kPadCount], float hostRate);
