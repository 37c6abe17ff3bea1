// Synthesis of the sixteen pad sounds of a studio kit.
#pragma once

struct PluginInstance;

// Sets currentKit and resynthesises pads 0..15, each inside a PadEditGuard.
void selectKit(PluginInstance& instance, int kit);
