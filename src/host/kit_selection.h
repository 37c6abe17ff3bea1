// Studio kits onto the pads: a program change, or one pad's sound from a kit.
#pragma once

#include <cstdint>

#include "samples/edit_restore.h"

struct PluginInstance;

// Renders the pad from the kit (clamped) with a fresh noise stream and installs it inside a
// PadEditGuard. A pad above 15 changes nothing. When the audio side stays busy the pad keeps its
// previous sound, settings and padKit entry.
void synthesizePad(PluginInstance& instance, std::uint32_t pad, int kit);

// The kit of a pad's own sound, chosen for that pad alone (another kit than the current one, not
// replaced by a file or a chop since); -1 when the pad has none.
int padOwnKit(PluginInstance& instance, int pad);

// Sets currentKit and resynthesises pads 0..15 in order from one noise stream started afresh, so
// every selection of a kit gives the same sounds; each pad is installed inside a PadEditGuard.
void selectKit(PluginInstance& instance, int kit);

// selectKit for a saved state, with the chains it lists replayed over the new sounds as they are
// made (see installSoundsWithEdits).
void selectKitWithEdits(PluginInstance& instance, int kit, const PadEditRecords (&edits)[kPadCount]);

// After a change of the host rate: every pad still sounding a kit's sound made at another rate gets
// it made again at the new one, its edit chain replayed and its settings kept, so that it is read
// at whole frames and sounds as the same kit chosen, or a project reopened, at this rate.
void remakeKitSoundsAtHostRate(PluginInstance& instance);
