// What the editor keeps of an instance between paints, and what the host interface asks of it.
#pragma once

#include <cstdint>
#include <span>

#include "shared/shared_value.h"
#include "vst2/vst2.h"

struct Engine;
struct EditorResources;

constexpr int kAnalyserPoints = 64;
constexpr int kEditorPads = 16;
constexpr int kCanvasWidth = 1280;  // the logical canvas every coordinate is given on
constexpr int kCanvasHeight = 860;
constexpr float kZoomedScale = 0.8f;

// What the editor reads of its instance beyond its own record, set by the host interface when it
// opens the window. The editor never sees the instance itself.
struct EditorLink {
  Engine* engine = nullptr;
  std::span<const Shared<float>> parameters;  // normalised values by parameter index
  const Shared<int>* currentKit = nullptr;
  int librarySampleCount = 0;
  // Asks the host to resize its editor frame (audioMasterSizeWindow); false when it declined.
  bool (*sizeWindow)(void* context, int width, int height) = nullptr;
  // Writes the session to the crash vault.
  void (*saveSession)(void* context) = nullptr;
  void* context = nullptr;
};

enum WindowDot : int { kDotNone = -1, kDotBypass = 0, kDotZoom = 1, kDotHide = 2 };

struct EditorState {
  void* editorWindow = nullptr;  // window handle, null while closed
  EditorResources* resources = nullptr;  // back buffer and caches of the open window
  EditorLink link;
  ERect editorRect{0, 0, kCanvasHeight, kCanvasWidth};
  float scale = 1.0f;   // display zoom: 1.0, or kZoomedScale while zoomed
  bool zoomed = false;  // the amber dot
  Shared<bool> bypassed = false;  // the green dot; the audio callback reads it
  bool sessionRecoverable = false;
  bool sessionChanged = false;       // an edit waits for the autosave
  std::uint64_t sessionChangedAt = 0;  // milliseconds tick of the last edit
  Shared<bool> midiVelocity = true;  // velocity sensing; the MIDI input reads it
  Shared<float> padHitVelocity[kEditorPads];  // the last hit of each pad, set by the MIDI input
  int valueEntryTarget = -1;           // parameter being typed, -1 = none
  Shared<bool> eqMaster = false;       // the EQ view edits the master EQ; saved with the state
  float analyserFrequency[kAnalyserPoints] = {};  // Hz
  float analyserLevel[kAnalyserPoints] = {};

  // Timer and animation.
  int dotHover = kDotNone;
  int idleTicks = 0;     // consecutive ticks with nothing animating
  int frameCounter = 0;  // ticks not skipped as idle
  float padMeterDisplay[kEditorPads] = {};  // smoothed hit level 0..1
  int padMeterDrawn[kEditorPads] = {};      // last drawn level x 96
  float spectrumDisplay[kAnalyserPoints] = {};
  int lastDrawnStep = -1;
  int meterCode = -1;  // 64 int(32 L) + int(32 R) of the last drawn master meter

  // What the panel shows.
  int view = 0;        // 0 pad focus, 1 all pads, 2 mixer
  int graphTab = 0;    // 0..7, the step value the pad-focus view shows
  int groovePage = 0;  // 0..5, twelve grooves a page
  bool recArmed = false;
  bool hoverRecover = false, hoverFeedback = false, hoverUpdate = false, hoverVelSensors = false;
  // Interactions that keep the timer from idling; the mouse sets them.
  int knobDrag = -1;    // parameter id
  int knobHover = -1;   // parameter id
  int eqBandDrag = -1;
  bool gridDrag = false;
};
