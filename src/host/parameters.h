// The 292 automatable parameters: values, names, labels and display texts.
#pragma once

#include <cstddef>

struct PluginInstance;

constexpr int kParameterCount = 292;

// Defaults go into the stored values only; the engine keeps its own defaults.
void setParameterDefaults(PluginInstance& instance);
// Clamps, stores and applies; tells the host only when notifyHost is set.
void applyParameter(PluginInstance& instance, int index, float value, bool notifyHost);
// Each writes a zero-terminated text of at most size-1 characters.
void parameterName(int index, char* text, std::size_t size);
void parameterLabel(int index, char* text, std::size_t size);
void parameterDisplay(const PluginInstance& instance, int index, char* text, std::size_t size);
