/*
 * Builds the record through which the host calls the plug-in and ties it to one instance: the
 * record points at the instance, and instance.host.effect points back, which requests to the host
 * need before they can go out.
 */
#include "host/effect_record.h"

#include <new>

#include "host/editor_bridge.h"
#include "host/plugin_identity.h"
#include "host/plugin_instance.h"
#include "resilience/host_shield.h"

AEffect* createEffectRecord(PluginInstance& instance) {
  auto* effect = new (std::nothrow) AEffect();
  if (!effect) return nullptr;
  effect->magic = kEffectMagic;
  effect->dispatcher = shieldedDispatcher;
  effect->process = shieldedProcessReplacing;
  effect->setParameter = setParameterCallback;
  effect->getParameter = getParameterCallback;
  effect->numPrograms = kProgramCount;
  effect->numParams = kParameterCount;
  effect->numInputs = 0;
  effect->numOutputs = kOutputCount;
  // The editor flag follows the build, so a host is offered a window only where
  // editorWindowAvailable() returns true.
  effect->flags = kEffectFlags | (editorWindowAvailable() ? effFlagsHasEditor : 0);
  effect->object = &instance;
  effect->user = &instance;
  effect->uniqueID = kUniqueId;
  effect->version = kVendorVersion;
  effect->processReplacing = shieldedProcessReplacing;
  effect->processDoubleReplacing = nullptr;
  instance.host.effect = effect;
  return effect;
}
