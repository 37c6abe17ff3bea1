// What the editor keeps of an instance between paints, and what the host interface asks of it.
#pragma once

#include <cstdint>

#include "shared/shared_value.h"
#include "vst2/vst2.h"

constexpr int kAnalyserPoints = 64;
constexpr int kEditorPads = 16;

struct EditorState {
  void* editorWindow = nullptr;        // window handle, null while closed
  std::uintptr_t gdiplusToken = 0;     // zero until the first opening
  ERect editorRect{0, 0, 860, 1280};
  float viewScale = 1.0f;
  Shared<bool> bypassed = false;       // the power dot; the audio callback reads it
  bool sessionRecoverable = false;
  Shared<bool> midiVelocity = true;    // velocity sensing; the MIDI input reads it
  Shared<float> padHitVelocity[kEditorPads];  // the last hit of each pad, set by the MIDI input
  int valueEntryTarget = -1;           // parameter being typed, -1 = none
  Shared<bool> eqMaster = false;       // the EQ view edits the master EQ; saved with the state
  float analyserFrequency[kAnalyserPoints] = {};  // Hz
  float analyserLevel[kAnalyserPoints] = {};
};
