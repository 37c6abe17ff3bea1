// One plug-in instance: a fixed-size record that owns all state, never moved. Private to host/.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "editor/editor_state.h"
#include "engine/engine.h"
#include "host/pad_chop.h"
#include "host/parameters.h"
#include "host/session_vault.h"
#include "periphery/diagnostics.h"
#include "periphery/update_checker.h"
#include "samples/sample_library.h"
#include "sequencer/pattern_editing.h"
#include "shared/shared_value.h"
#include "vst2/vst2.h"

struct HostLink {
  HostCallback hostCallback = nullptr;
  AEffect* effect = nullptr;
  std::atomic<bool> shieldTripped{false};
};

struct PluginInstance {
  Engine engine;  // the audio side
  SampleLibrary library;
  std::unique_ptr<ChopUndo> chopUndo;  // what the last chop overwrote, until it is undone

  // The editor reads both while the host or the editor selects a kit.
  Shared<int> padKit[kPadCount] = {};  // the kit each pad's sound came from
  Shared<int> currentKit = 0;

  Shared<float> params[kParameterCount];  // the host reads them from any thread

  PatternEditing patternEditing;        // the editor's step undo stack and clipboard
  Shared<bool> sessionChanged = false;  // set by every edit; the crash vault's timer saves and clears it

  HostLink host;
  EditorState editor;
  std::string chunkText;  // the last state chunk handed to the host
  SessionVault vault;

  UpdateChecker updateChecker;
  DiagnosticsReporter diagnostics;
};

// Construction and teardown in their fixed order; one instance per call. Null when memory runs out.
PluginInstance* createInstance(HostCallback hostCallback);
void destroyInstance(PluginInstance* instance);
