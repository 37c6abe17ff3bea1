// Paints the whole panel of an instance onto a graphics target in its fixed order.
#pragma once

#include "editor/editor_state.h"
#include "editor/graphics.h"
#include "editor/paint_profiler.h"
#include "editor/paint_resources.h"

// A null clip paints the whole canvas; otherwise only the regions it touches. The profiler may be null.
void paintEditor(Graphics& graphics, EditorState& editor, SharedPaint& shared, KnobBodyCache& knobBodies,
                 const Region* clip, PaintProfiler* profiler);
