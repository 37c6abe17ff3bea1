/*
 * The reset does nothing and the gain is a constant 1.0.
 */
#include "engine/sidechain.h"

void resetSidechain(SidechainState&) {}
float sidechainGain(SidechainState&, const PadChannel (&)[kPadCount], float) { return 1.0f; }
