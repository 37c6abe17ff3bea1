#include "engine/voice.h"

void triggerPad(PluginInstance&, int, float, float, int, bool, float, float, float, float, float, float, float,
                double) {}
void triggerPadLocked(PluginInstance&, int, float, float, float, float, float, float, float, float, float,
                      double) {}
void renderVoice(PadChannel&, float&, float&, float) {}
void resetVoice(PadChannel&, float) {}
