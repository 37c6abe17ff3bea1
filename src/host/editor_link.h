// What the editor is given of its instance: the engine, the parameters, the kit, and the two
// requests it makes of the host interface.
#pragma once

struct PluginInstance;

void linkEditor(PluginInstance& instance);
