// What the host interface asks of the editor window.
#pragma once

struct PluginInstance;

// Whether this build has an editor window to offer; hosts are told so in the effect flags.
bool editorWindowAvailable();

// Opens the editor into the host's parent window; true when the window exists afterwards.
bool openEditorWindow(PluginInstance& instance, void* parentWindow);
void closeEditorWindow(PluginInstance& instance);
// Back buffers, fonts and cached bitmaps, at teardown.
void releaseEditorResources(PluginInstance& instance);
void invalidateEditorWindow(PluginInstance& instance);
// A key from the host for the value-entry field; true when the field used it.
bool editorKeyDown(PluginInstance& instance, int character, int virtualKey);
// GDI and GDI+ objects all editors of the process hold; a host asks through effVendorSpecific.
int editorGraphicsObjects();
