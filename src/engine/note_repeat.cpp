#include "engine/note_repeat.h"

void noteRepeatTick(PluginInstance&) {}
