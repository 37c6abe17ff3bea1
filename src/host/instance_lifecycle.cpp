// Construction and teardown of a PluginInstance.
#include <cmath>
#include <new>

#include "host/editor_bridge.h"
#include "host/kit_selection.h"
#include "host/plugin_instance.h"
#include "resilience/crash_vault.h"

namespace {

void initAnalyserFrequencies(EditorState& editor) {
  for (int i = 0; i < kAnalyserPoints; ++i) {
    // The points are spaced by equal ratios, a factor of ten every 21 points: i = 0 gives 20, i =
    // 21 gives 200 and i = 63 gives 20000.
    editor.analyserFrequency[i] = static_cast<float>(20.0 * std::pow(1000.0, i / 63.0));
    editor.analyserLevel[i] = 0.0f;
  }
}

}  // namespace

PluginInstance* createInstance(HostCallback hostCallback) {
  // A host out of memory gets no instance rather than an exception through its call.
  auto* instance = new (std::nothrow) PluginInstance();
  if (!instance) return nullptr;
  try {
    constructEngine(instance->engine);
    scanLibrary(instance->library);
    for (Shared<float>& velocity : instance->editor.padHitVelocity) velocity.store(0.95f);
    setParameterDefaults(*instance);
    initAnalyserFrequencies(instance->editor);
    // Must come before selectKit, which renders the kit's sounds at the engine's host rate.
    initEngineRate(instance->engine, kFallbackRate);
    selectKit(*instance, 0);
    adoptGlobalParameters(*instance);
    instance->host.hostCallback = hostCallback;
    constructUpdateChecker(instance->updateChecker);
    constructDiagnostics(instance->diagnostics);
    instance->editor.sessionRecoverable = sessionFileRecoverable();
  } catch (...) {
    // Any exception ends here, not just a failed allocation; the null return makes VSTPluginMain
    // answer null before an effect record exists.
    delete instance;
    return nullptr;
  }
  return instance;
}

void destroyInstance(PluginInstance* instance) {
  if (!instance) return;
  // The editor's link holds raw pointers into the instance, so the window has to be gone before
  // the delete.
  closeEditorWindow(*instance);
  releaseEditorResources(*instance);
  releaseDiagnostics(instance->diagnostics);
  releaseUpdateChecker(instance->updateChecker);
  delete instance;
}
