#include "kits/pad_synthesis.h"

void selectKit(PluginInstance&, int) {}
