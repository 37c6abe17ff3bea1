// The settings a musician expects back that the parameters do not carry, as sections after the
// sample edits: the sequencer and note repeat, the send delay's controls and the output mode.
#pragma once

#include <string>

#include "engine/engine.h"

// "|SEQ1:...|DLY1:...|OUT1:...".
void appendSettingsSections(std::string& text, Engine& engine);
// Each section found in [first, end) is read field by field: a field that cannot be read ends its
// section, one out of its range is left as it is.
void applySettingsSections(Engine& engine, const char* first, const char* end);
