// The 16 ms timer: autosave, hit and meter decays, idle detection and the rectangles to repaint.
#pragma once

#include <cstdint>

#include "editor/editor_state.h"

constexpr unsigned kEditorTimerId = 1001;
constexpr unsigned kEditorTimerMs = 16;
constexpr std::uint64_t kAutosaveDelayMs = 1500;
constexpr int kIdleTicksBeforeRest = 4;  // the fifth idle tick invalidates nothing

// Logical canvas pixels, left, top, right, bottom.
struct CanvasRect {
  int left, top, right, bottom;
};

constexpr int kMaxTickRects = 2 * kEditorPads + 8;

struct TickRects {
  CanvasRect rects[kMaxTickRects];
  int count = 0;
};

// One tick at `nowMs`. Fills `rects` with what changed; empty while idle.
void editorTick(EditorState& editor, std::uint64_t nowMs, TickRects& rects);
// Stamps an edit for the autosave.
void markSessionDirty(EditorState& editor, std::uint64_t nowMs);

// Window pixels of a logical rectangle at a zoom; 1:1 within 0.001 of unity.
CanvasRect scaledRect(const CanvasRect& logical, float scale);
