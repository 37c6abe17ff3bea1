// Patterns (grooves): 16 lanes of up to 8 bars of 16 steps.
#pragma once

struct PluginInstance;

constexpr int kPatternCount = 64;

struct Pattern {
};

void resetPattern(Pattern& pattern);
void fillFactoryGrooves(PluginInstance& instance);
