// One plug-in instance: a fixed-size record that owns all state, never moved.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "engine/delay/delay.h"
#include "engine/master/drive.h"
#include "engine/eq/eq.h"
#include "engine/master/glue.h"
#include "engine/note_queue.h"
#include "engine/note_repeat.h"
#include "engine/voice/pad_channel.h"
#include "engine/pad_strikes.h"
#include "engine/render_loop.h"
#include "engine/master/sidechain.h"
#include "host/parameters.h"
#include "periphery/diagnostics.h"
#include "periphery/update_checker.h"
#include "samples/sample_library.h"
#include "sequencer/clock.h"
#include "sequencer/pattern.h"
#include "vst2/vst2.h"

constexpr int kAnalyserPoints = 64;

struct EditorState {
  void* editorWindow = nullptr;        // window handle, null while closed
  std::uintptr_t gdiplusToken = 0;     // zero until the first opening
  ERect editorRect{0, 0, 860, 1280};
  float viewScale = 1.0f;
  bool bypassed = false;               // the power dot
  bool sessionRecoverable = false;
  bool midiVelocity = true;            // velocity sensing
  float padHitVelocity[kPadCount] = {};
  int valueEntryTarget = -1;           // parameter being typed, -1 = none
  float analyserFrequency[kAnalyserPoints] = {};  // Hz
  float analyserLevel[kAnalyserPoints] = {};
};

struct HostLink {
  HostCallback hostCallback = nullptr;
  AEffect* effect = nullptr;
  std::atomic<bool> shieldTripped{false};
};

struct PluginInstance {
  SampleLibrary library;

  // Audio exclusion: the audio side counts itself in, sample writers wait it out.
  std::atomic<int> inRenderCount{0};
  std::atomic<bool> renderWaitRelease{false};
  std::mutex sampleMutex;

  PadChannel pads[kPadCount];
  int padKit[kPadCount] = {};  // the kit each pad's sound came from
  int currentKit = 0;

  Pattern patterns[kPatternCount];
  SequencerState sequencer;

  // Master engine.
  NoteQueue noteQueue;  // host notes waiting for their sample
  NoteRepeatState noteRepeat;
  PadStrikeList strikes;  // the control path's strikes waiting for the voices
  SidechainState sidechain;
  SendDelay delay;
  DriveState drive;
  GlueState glue;
  EqChain masterEq;
  MixState mix;

  HostLink host;
  EditorState editor;
  std::string chunkText;  // the last state chunk handed to the host

  float params[kParameterCount] = {};

  UpdateChecker updateChecker;
  DiagnosticsReporter diagnostics;
};

// Construction and teardown in their fixed order; one instance per call.
PluginInstance* createInstance(HostCallback hostCallback);
void destroyInstance(PluginInstance* instance);
void setSampleRate(PluginInstance& instance, float rate);
void initSampleRate(PluginInstance& instance, float rate);
// Rates of 1000 Hz or less are replaced by 44100 Hz wherever a rate is used.
inline float workingRate(float hostRate) { return hostRate > 1000.0f ? hostRate : 44100.0f; }
