#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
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
  std::string xdg = environmentVariable("XDG_DATA_HOME");
  if (!xdg.empty()) return xdg;
  std::string home = environmentVariable("HOME");
  return home.empty() ? std::filesystem::path() : std::filesystem::path(home) / ".local" / "share";
}

std::uint32_t currentThreadId() { return static_cast<std::uint32_t>(gettid()); }

std::uint32_t processId() { return static_cast<std::uint32_t>(getpid()); }

std::tm localTime(std::time_t time) {
  std::tm local{};
  localtime_r(&time, &local);
  return local;
}

bool replaceFile(const std::filesystem::path& from, const std::filesystem::path& to) {
  // The data reaches the disk before the name does, or a power cut could leave the new name empty.
  int descriptor = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return false;
  bool synced = ::fsync(descriptor) == 0;
  synced = ::close(descriptor) == 0 && synced;
  return synced && std::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace os
