// libFuzzer target for the state chunk reader: any bytes a project file may hold go to
// effSetChunk. Nothing may crash, leak or hang, and once a text is accepted the state it leaves
// must write a text that reads back to itself: get, set, get gives the same text.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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

// The slowest input of the run, printed when it ends: a text must never hold up a host's load.
double slowestMilliseconds = 0.0;
std::string slowestInput;

void reportSlowest() {
  std::fprintf(stderr, "slowest input: %.2f ms, %zu bytes: %.60s\n", slowestMilliseconds, slowestInput.size(),
               slowestInput.c_str());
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

// Reads the input and, when accepted, checks that the state it left writes a text that reads
// back to itself.
void readAndCheck(AEffect* effect, const std::uint8_t* data, std::size_t size) {
  if (setChunk(effect, data, size) == 0) return;
  const std::string first = getChunk(effect);
  if (setChunk(effect, first.data(), first.size()) != 1) std::abort();
  if (getChunk(effect) != first) {
    std::fprintf(stderr, "get, set, get changed the text:\n%s\n", first.c_str());
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::atexit(reportSlowest);
  if (!fuzzHost().effect) return 1;
  getChunk(fuzzHost().effect);  // builds the factory grooves the writer compares with, once per process
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto start = std::chrono::steady_clock::now();
  readAndCheck(fuzzHost().effect, data, size);
  const std::chrono::duration<double, std::milli> taken = std::chrono::steady_clock::now() - start;
  if (taken.count() > slowestMilliseconds) {
    slowestMilliseconds = taken.count();
    slowestInput.assign(reinterpret_cast<const char*>(data), size);
  }
  return 0;
}
