// Builds without a window system have no editor: opening fails, the rest does nothing.
#include "host/editor_bridge.h"

#include "host/plugin_instance.h"

// Linux hosts would otherwise offer a window that never opens.
bool editorWindowAvailable() { return false; }
bool openEditorWindow(PluginInstance& instance, void*) { return instance.editor.editorWindow != nullptr; }
void closeEditorWindow(PluginInstance& instance) { instance.editor.editorWindow = nullptr; }
void releaseEditorResources(PluginInstance&) {}
void invalidateEditorWindow(PluginInstance&) {}
bool editorKeyDown(PluginInstance&, int, int) { return false; }
int editorGraphicsObjects() { return 0; }
