// libFuzzer target for the state chunk reader: any bytes a project file may hold go to
// effSetChunk. Nothing may crash, leak or hang, and once a text is accepted the state it leaves
// must write a text that reads back to itself: get, set, get gives the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <string>

#include "host/effect_record.h"
#include "host/plugin_instance.h"

namespace {

struct FuzzHost {
  PluginInstance* instance = createInstance(nullptr);
  AEffect* effect = instance ? createEffectRecord(*instance) : nullptr;
};

// One instance for the whole run: creating one costs more than reading any text.
FuzzHost& fuzzHost() {
  static FuzzHost host;
  return host;
}

std::string getChunk(AEffect* effect) {
  void* data = nullptr;
  const VstIntPtr size = effect->dispatcher(effect, effGetChunk, 0, 0, &data, 0.0f);
  if (size <= 0 || !data) std::abort();
  return std::string(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

VstIntPtr setChunk(AEffect* effect, const void* data, std::size_t size) {
  return effect->dispatcher(effect, effSetChunk, 0, static_cast<VstIntPtr>(size), const_cast<void*>(data), 0.0f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzHost& host = fuzzHost();
  if (!host.effect) std::abort();
  if (setChunk(host.effect, data, size) == 0) return 0;
  const std::string first = getChunk(host.effect);
  if (setChunk(host.effect, first.data(), first.size()) != 1) std::abort();
  if (getChunk(host.effect) != first) {
    std::fprintf(stderr, "get, set, get changed the text:\n%s\n", first.c_str());
    std::abort();
  }
  return 0;
}
