// The host interface's side of the editor window, in builds that have one.
#include "editor/editor_window.h"
#include "host/editor_bridge.h"
#include "host/editor_link.h"
#include "host/plugin_instance.h"

bool editorWindowAvailable() { return true; }

bool openEditorWindow(PluginInstance& instance, void* parentWindow) {
  linkEditor(instance);
  return openEditorChild(instance.editor, parentWindow);
}

void closeEditorWindow(PluginInstance& instance) { closeEditorChild(instance.editor); }
// The window's resources go with the window; nothing outlives it but the process-wide ones,
// which the last closing editor frees.
void releaseEditorResources(PluginInstance& instance) { closeEditorChild(instance.editor); }
void invalidateEditorWindow(PluginInstance& instance) { invalidateEditorChild(instance.editor); }
bool editorKeyDown(PluginInstance&, int, int) { return false; }
int editorGraphicsObjects() { return editorObjectCount(); }
