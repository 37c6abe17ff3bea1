#include "sequencer/pattern.h"

void resetPattern(Pattern&) {}
void fillFactoryGrooves(PluginInstance&) {}
