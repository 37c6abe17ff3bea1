#include "resilience/crash_vault.h"

void saveSession(PluginInstance&) {}
