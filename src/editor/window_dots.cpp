/*
 * Finds the dot under a point and carries out the bypass and zoom changes on the editor state.
 */
#include "editor/window_dots.h"

#include <cmath>

int windowDotAt(float x, float y) {
  if (std::fabs(y - kWindowDotY) > 10.0f) return kDotNone;
  // Zones end at 1224.5 and begin again at 1227.5, so no point matches two dots.
  for (int dot = 0; dot < kWindowDotCount; ++dot)
    if (std::fabs(x - kWindowDotX[dot]) <= 8.5f) return dot;
  return kDotNone;
}

void toggleBypass(EditorState& editor) { editor.bypassed.store(!editor.bypassed.load()); }

int scaledWidth(const EditorState& editor) { return static_cast<int>(kCanvasWidth * editor.scale + 0.5f); }
int scaledHeight(const EditorState& editor) { return static_cast<int>(kCanvasHeight * editor.scale + 0.5f); }

void toggleZoom(EditorState& editor) {
  editor.zoomed = !editor.zoomed;
  editor.scale = editor.zoomed ? kZoomedScale : 1.0f;
  // Height precedes width here, and scale must already be updated.
  editor.editorRect = {0, 0, static_cast<std::int16_t>(scaledHeight(editor)), static_cast<std::int16_t>(scaledWidth(editor))};
}
