#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/os.h"

namespace os {

std::uint64_t tickMilliseconds() {
  using namespace std::chrono;
  return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void yieldThread() { std::this_thread::yield(); }

std::string environmentVariable(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

std::filesystem::path appDataFolder() {
  std::string appData = environmentVariable("APPDATA");
  if (!appData.empty()) return appData;
  std::string xdg = environmentVariable("XDG_CONFIG_HOME");
  if (!xdg.empty()) return xdg;
  std::string home = environmentVariable("HOME");
  return home.empty() ? std::filesystem::path(".") : std::filesystem::path(home) / ".config";
}

}  // namespace os
