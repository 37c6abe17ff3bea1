// The editor's child window inside the host's parent window (Windows builds only).
#pragma once

#include "editor/editor_state.h"

// Creates the window into `parentWindow` at the editor's current zoom; false when it could not.
bool openEditorChild(EditorState& editor, void* parentWindow);
// Destroys the window when it still exists; harmless after the host destroyed it with its parent.
void closeEditorChild(EditorState& editor);
void invalidateEditorChild(EditorState& editor);
// GDI and GDI+ objects the editor holds right now, process-wide.
int editorObjectCount();
