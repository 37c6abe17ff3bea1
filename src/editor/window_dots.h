// The three dots of the top-right corner: bypass, zoom and hide.
#pragma once

#include "editor/editor_state.h"
#include "editor/graphics.h"
#include "editor/palette.h"

constexpr int kWindowDotCount = 3;
constexpr float kWindowDotX[kWindowDotCount] = {1216.0f, 1236.0f, 1256.0f};
constexpr float kWindowDotY = 23.0f;
constexpr float kWindowDotRadius = 5.5f;
constexpr Argb kWindowDotColours[kWindowDotCount] = {palette::signalGreen, 0xFFF5B848, palette::signalRed};

// The dot under a logical point, tested left to right; kDotNone when none.
int windowDotAt(float x, float y);

// The green dot: bypass on or off.
void toggleBypass(EditorState& editor);
// The amber dot: zoom to 0.8 or back, and the editor rectangle the host is told about.
void toggleZoom(EditorState& editor);
// Window pixels of the editor at its current zoom.
int scaledWidth(const EditorState& editor);
int scaledHeight(const EditorState& editor);
