// The voices a random kit and a chop give their pads. They are written through the parameters,
// so the host, the saved state and the engine agree on them.
#pragma once

struct PluginInstance;

// The factory voice's gain, pan, filter mode and cutoff (kFactoryVoice in engine/pad_install.h).
void applyRandomKitVoice(PluginInstance& instance, int pad);
// Gain 0.92, centred, untransposed, attack 1 ms, decay 0.65 s, full sustain, release 18 ms, choke
// group 1, filter off at 20 kHz, and a gate as long as the slice within the Gate parameter's range.
void applyChopVoice(PluginInstance& instance, int pad, float sliceSeconds);
