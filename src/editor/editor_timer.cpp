/*
 * Each tick decides whether to autosave, moves the animated values one step and works out which
 * canvas areas must be redrawn; nothing here draws. Hits decay first, then the displayed levels
 * chase them, and the later steps compare quantised copies of those levels with what was last
 * drawn. The last drawn state lives in EditorState and is updated as soon as a rectangle is
 * queued, so the caller must invalidate every rectangle it gets back. The link's engine has to be
 * set before the first tick.
 */
#include "editor/editor_timer.h"

#include <cmath>

#include "engine/engine.h"
#include "shared/limit.h"

namespace {

constexpr float kHitDecay = 0.85f;
constexpr float kHitFloor = 0.005f;

// A full list drops the rectangle. One tick adds at most 16 pads, 2 steps, 1 meter and 2 animation
// areas, 21 of the 40 slots.
void add(TickRects& rects, CanvasRect rect) {
  if (rects.count < kMaxTickRects) rects.rects[rects.count++] = rect;
}

bool decayHits(Engine& engine) {
  bool decayed = false;
  for (PadChannel& pad : engine.pads) {
    float hit = pad.lastHitVelocity.load(std::memory_order_relaxed);
    if (hit > kHitFloor) {
      pad.lastHitVelocity.store(hit * kHitDecay, std::memory_order_relaxed);
      decayed = true;
    }
  }
  return decayed;
}

// Moves a fixed share of the gap per call, so it needs the floor to reach exactly 0. A spectrum
// bar at 1.0 with target 0 keeps 0.88 per tick and snaps to 0 on the 51st.
float follow(float shown, float target, float rise, float fall, float floor) {
  shown += (target - shown) * (target > shown ? rise : fall);
  return shown < floor ? 0.0f : shown;
}

bool interacting(const EditorState& editor, const Engine& engine) {
  return editor.knobDrag >= 0 || editor.eqBandDrag >= 0 || editor.gridDrag ||
         engine.noteRepeat.repeatActive.load(std::memory_order_relaxed) || editor.dotHover != kDotNone;
}

// Returns whether any display value is still above 0.
bool smoothDisplays(EditorState& editor, const Engine& engine, bool sounding) {
  bool showing = false;
  for (int i = 0; i < kEditorPads; ++i) {
    float hit = engine.pads[i].lastHitVelocity.load(std::memory_order_relaxed);
    editor.padMeterDisplay[i] = follow(editor.padMeterDisplay[i], hit, 0.65f, 0.1f, 0.004f);
    showing = showing || editor.padMeterDisplay[i] > 0.0f;
  }
  for (int b = 0; b < kAnalyserPoints; ++b) {
    float target = sounding ? editor.analyserLevel[b] : 0.0f;
    editor.spectrumDisplay[b] = follow(editor.spectrumDisplay[b], target, 0.45f, 0.12f, 0.0015f);
    showing = showing || editor.spectrumDisplay[b] > 0.0f;
  }
  return showing;
}

void padRects(EditorState& editor, TickRects& rects) {
  for (int i = 0; i < kEditorPads; ++i) {
    // Repaints only on a change of 1/96: 0.500 and 0.505 both give 48.
    int drawn = static_cast<int>(editor.padMeterDisplay[i] * 96.0f);
    if (drawn == editor.padMeterDrawn[i]) continue;
    editor.padMeterDrawn[i] = drawn;
    int x = 26 + 157 * (i % 4), y = 575 + 64 * (i / 4);
    add(rects, {x - 3, y - 3, x + 155, y + 62});
  }
}

void playheadRects(EditorState& editor, const Engine& engine, bool playing, TickRects& rects) {
  int step = playing ? limit<int>(engine.sequencer.shownStep.load(), 0, 15) : -1;
  if (step == editor.lastDrawnStep) return;
  if (editor.view == 0) {
    // Both the step being left and the one entered need repainting; -1 stands for no step and is
    // skipped.
    for (int s : {editor.lastDrawnStep, step})
      if (s >= 0 && s <= 15) add(rects, {24 + 77 * s - 2, 159, 24 + 77 * (s + 1) + 3, 361});
  } else {
    add(rects, {22, 159, 1258, 360});
  }
  editor.lastDrawnStep = step;
}

void meterRects(EditorState& editor, const Engine& engine, TickRects& rects) {
  float left = limit<float>(engine.mix.peakLeft.load(), 0.0f, 1.0f);
  float right = limit<float>(engine.mix.peakRight.load(), 0.0f, 1.0f);
  // Each half is 0 to 32, so 64 keeps the pairs distinct: 0.5 and 1.0 give 64 * 16 + 32 = 1056.
  int code = 64 * static_cast<int>(32 * left) + static_cast<int>(32 * right);
  if (code == editor.meterCode) return;
  editor.meterCode = code;
  add(rects, {1219, 57, 1248, 113});
}

}  // namespace

void markSessionDirty(EditorState& editor, std::uint64_t nowMs) {
  editor.sessionChanged = true;
  editor.sessionChangedAt = nowMs;
}

void editorTick(EditorState& editor, std::uint64_t nowMs, TickRects& rects) {
  rects.count = 0;
  // Runs ahead of the idle return, so a resting editor still saves. Each edit restarts the delay:
  // edits at 1000 and 2000 save on the first tick from 3500.
  if (editor.sessionChanged && nowMs - editor.sessionChangedAt >= kAutosaveDelayMs) {
    editor.sessionChanged = false;
    if (editor.link.saveSession) editor.link.saveSession(editor.link.context);
  }
  Engine& engine = *editor.link.engine;
  bool decayed = decayHits(engine);
  bool playing = engine.mix.hostPlaying.load() || engine.sequencer.internalPlaying.load();
  bool busy = interacting(editor, engine);
  bool showing = smoothDisplays(editor, engine, decayed || playing);
  if (!decayed && !playing && !busy && !showing) {
    if (++editor.idleTicks > kIdleTicksBeforeRest) return;
  } else {
    editor.idleTicks = 0;
  }
  ++editor.frameCounter;
  padRects(editor, rects);
  playheadRects(editor, engine, playing, rects);
  meterRects(editor, engine, rects);
  bool animating = decayed || playing;
  for (float bar : editor.spectrumDisplay) animating = animating || bar > 0.0f;
  if (animating && editor.frameCounter % 2 == 0) {
    add(rects, {752, 398, 1257, 503});
    add(rects, {1028, 792, 1252, 818});
  }
}

CanvasRect scaledRect(const CanvasRect& logical, float scale) {
  if (std::fabs(scale - 1.0f) < 0.001f) return logical;
  // Rounds outwards with a pixel to spare for stretching: 23, 572, 181, 637 at 0.8 becomes 17,
  // 456, 146, 511.
  return {static_cast<int>(std::floor(static_cast<float>(logical.left) * scale)) - 1, static_cast<int>(std::floor(static_cast<float>(logical.top) * scale)) - 1,
          static_cast<int>(std::ceil(static_cast<float>(logical.right) * scale)) + 1, static_cast<int>(std::ceil(static_cast<float>(logical.bottom) * scale)) + 1};
}
