// The panel's regions, painted in order by paintEditor; each reads the instance through PanelView.
#pragma once

#include "editor/editor_state.h"
#include "editor/widgets.h"

struct Engine;
struct Pattern;

// What one paint shows, with every index from the audio side or a chunk held to its range.
struct PanelView {
  const EditorState& editor;
  const Engine& engine;
  int pattern;      // currentPattern, 0..63
  int bar;          // the pattern's currentBar, 0..7
  int pad;          // selectedPad, 0..15
  int layout;       // the grid's view, 0..2
  int graphTab;     // 0..7
  bool playing;     // host or internal transport
  int playingStep;  // shownStep while playing, else -1
  const Pattern& current() const;
  float parameter(int id) const;  // normalised; 0 for an unknown id
  const char* padName(int pad) const;
};

PanelView makePanelView(const EditorState& editor);

// What never changes while the view stays: chassis, panel bodies, frames, labels, the grid's columns.
void paintChassis(Painter& painter);
void paintRibbonGround(Painter& painter);
void paintSequencerGround(Painter& painter);
void paintGridGround(Painter& painter, int view, bool delayStrip);
void paintBaysGround(Painter& painter);
void paintPadsGround(Painter& painter);
void paintFooterGround(Painter& painter);

void paintHeader(Painter& painter, const PanelView& view);
void paintRibbon(Painter& painter, const PanelView& view);
void paintSequencerTabs(Painter& painter, const PanelView& view);
void paintStepGrid(Painter& painter, const PanelView& view);
void paintBays(Painter& painter, const PanelView& view);
void paintPads(Painter& painter, const PanelView& view);
void paintChannelStrip(Painter& painter, const PanelView& view);
void paintFooter(Painter& painter, const PanelView& view);
// The three window dots of the top-right corner.
void paintWindowDots(Painter& painter, const EditorState& editor);
