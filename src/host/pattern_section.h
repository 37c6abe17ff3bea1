// The 64 patterns in the saved state, sparsely: only the bar flags, chain flags and step cells that
// differ from the factory grooves.
#pragma once

#include <string>

#include "engine/engine.h"

// Appends "|PAT1:" and one record per pattern or cell that differs.
void appendPatternSection(std::string& text, const Engine& engine);
// When [first, end) holds the section, the patterns return to the factory grooves and then take
// every record it holds; a damaged or out-of-range record is skipped. Without it nothing changes.
void applyPatternSection(Engine& engine, const char* first, const char* end);
