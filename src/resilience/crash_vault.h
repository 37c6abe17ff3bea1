// The crash vault: a recoverable copy of the session on disk.
#pragma once

struct PluginInstance;

// Writes the session text now (after a typed value, a finished drag, the idle timer).
void saveSession(PluginInstance& instance);
