// The exported entry point; also exported as "main" for hosts that look for that name.
#include "host/effect_record.h"
#include "host/plugin_instance.h"

#if defined(_WIN32)
#define KORVEL_EXPORT extern "C" __declspec(dllexport)
#else
#define KORVEL_EXPORT extern "C" __attribute__((visibility("default")))
#endif

KORVEL_EXPORT AEffect* VSTPluginMain(HostCallback hostCallback) {
  PluginInstance* instance = createInstance(hostCallback);
  return createEffectRecord(*instance);
}

#if !defined(_WIN32)
// The same function under the old name; the Windows build maps it in its .def file.
KORVEL_EXPORT AEffect* legacyMainEntry(HostCallback hostCallback) __asm__("main")
    __attribute__((alias("VSTPluginMain")));
#endif
