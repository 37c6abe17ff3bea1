// The exported entry point; also exported as "main" for hosts that look for that name.
#include "host/effect_record.h"
#include "host/plugin_instance.h"

#if defined(_WIN32)
#define KORVEL_EXPORT extern "C" __declspec(dllexport)
#else
#define KORVEL_EXPORT extern "C" __attribute__((visibility("default")))
#endif

KORVEL_EXPORT AEffect* VSTPluginMain(HostCallback hostCallback) {
  // Out of memory, the host gets null, never an exception through its call.
  PluginInstance* instance = createInstance(hostCallback);
  if (!instance) return nullptr;
  AEffect* effect = createEffectRecord(*instance);
  if (!effect) destroyInstance(instance);
  return effect;
}

#if !defined(_WIN32)
// The same function under the old name; the Windows build maps it in its .def file.
KORVEL_EXPORT AEffect* legacyMainEntry(HostCallback hostCallback) __asm__("main")
    __attribute__((alias("VSTPluginMain")));
#endif
