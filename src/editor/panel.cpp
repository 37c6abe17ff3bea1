/*
 * Paints the panel in layers: first the static background picture, then the live sections in table
 * order, skipping those outside the clip. All sections read one PanelView, built once per paint
 * from the editor and the engine. The clip must be set before the first visibility test, and each
 * finished stage closes a profiler section.
 */
#include "editor/panel.h"

#include "editor/panel_parts.h"
#include "engine/engine.h"
#include "shared/limit.h"

namespace {

struct Section {
  RectF first, second;  // the regions tested; a zero-width second is none
  void (*paint)(Painter&, const PanelView&);
};

void paintTopBand(Painter& painter, const PanelView& view) {
  if (painter.graphics.visible({0, 0, 1280, 48})) paintHeader(painter, view);
  if (painter.graphics.visible({0, 50, 1280, 72})) paintRibbon(painter, view);
}

void paintLowerBand(Painter& painter, const PanelView& view) { paintBays(painter, view); }

// Entry n is timed as profiler section n + 1, since section 0 is the background. Adding or moving
// an entry therefore also shifts the names in the report.
constexpr Section kSections[] = {
    {{0, 0, 1280, 122}, {}, paintTopBand},
    {{0, 124, 1280, 242}, {}, paintSequencerTabs},
    {{0, 124, 1280, 242}, {}, paintStepGrid},
    {{14, 368, 724, 194}, {742, 368, 524, 194}, paintLowerBand},
    {{14, 564, 646, 272}, {}, paintPads},
    {{664, 564, 602, 272}, {}, paintChannelStrip},
    {{0, 836, 1280, 24}, {}, paintFooter},
};

// One opaque picture of everything static, for each layout of the step grid.
void paintBackground(Painter& painter, const PanelView& view) {
  int layout = view.layout;
  // The strip only exists in layout 0, so the tab makes no difference to the key in the other
  // layouts. The ground painters receive nothing else from the view.
  bool delayStrip = layout == 0 && view.graphTab == 7;
  PictureKey key("background");
  key << layout << delayStrip;
  paintPicture(painter, key, {0, 0, kCanvasWidth, kCanvasHeight}, [&](Painter& inner) {
    paintChassis(inner);
    paintRibbonGround(inner);
    paintSequencerGround(inner);
    paintGridGround(inner, layout, delayStrip);
    paintBaysGround(inner);
    paintPadsGround(inner);
    paintFooterGround(inner);
  });
}

bool touched(const Graphics& graphics, const Section& section) {
  return graphics.visible(section.first) || (section.second.w > 0 && graphics.visible(section.second));
}

}  // namespace

const Pattern& PanelView::current() const { return engine.patterns[pattern]; }

// An id outside the parameter list reads as 0 instead of indexing past its end.
float PanelView::parameter(int id) const {
  if (id < 0 || static_cast<std::size_t>(id) >= editor.link.parameters.size()) return 0.0f;
  return editor.link.parameters[static_cast<std::size_t>(id)].load();
}

const char* PanelView::padName(int index) const {
  return engine.pads[limit<int>(index, 0, kPadCount - 1)].sample.name.c_str();
}

// Loads the shared values once and clamps the indices, so painters can index arrays directly and
// agree on pattern, bar and pad throughout a paint. The pattern comes first because the bar is
// read from it.
PanelView makePanelView(const EditorState& editor) {
  const Engine& engine = *editor.link.engine;
  int pattern = limit<int>(engine.sequencer.currentPattern.load(), 0, kPatternCount - 1);
  bool playing = engine.mix.hostPlaying.load() || engine.sequencer.internalPlaying.load();
  int step = limit<int>(engine.sequencer.shownStep.load(), 0, kStepCount - 1);
  return PanelView{editor,
                   engine,
                   pattern,
                   limit<int>(engine.patterns[pattern].currentBar.load(), 0, kBarCount - 1),
                   limit<int>(engine.sequencer.selectedPad.load(), 0, kPadCount - 1),
                   limit<int>(editor.view, 0, 2),
                   limit<int>(editor.graphTab, 0, 7),
                   playing,
                   playing ? step : -1};
}

void paintEditor(Graphics& graphics, EditorState& editor, SharedPaint& shared, KnobBodyCache& knobBodies,
                 const Region* clip, PaintProfiler* profiler) {
  // Stands in for a null profiler; it is inactive, so every mark returns at once.
  PaintProfiler idle;
  PaintProfiler& timing = profiler ? *profiler : idle;
  markPaintStart(timing);
  if (clip) graphics.setClip(*clip);
  graphics.setAntialias(true);
  StringFormats formats;
  Painter painter{graphics, shared, knobBodies, formats};
  PanelView view = makePanelView(editor);
  paintBackground(painter, view);
  markSectionEnd(timing, 0);
  for (int section = 0; section < static_cast<int>(std::size(kSections)); ++section) {
    if (touched(graphics, kSections[section])) kSections[section].paint(painter, view);
    // The last section closes after the copy to the window, which the caller makes.
    if (section + 1 < kPaintSections - 1) markSectionEnd(timing, section + 1);
  }
  if (clip) graphics.resetClip();
}
