// Without structured exceptions the guarded region is a plain call: only C++ exceptions, which the
// portable guard catches, are survived here.
#include <cstdio>
#include <system_error>

#include "platform/os.h"
#include "resilience/shield_guard.h"

bool runGuarded(GuardedBody body, void* context, ShieldFault&) {
  body(context);
  return true;
}

void restoreStackGuard() {}

void appendShieldLog(const char* text, std::size_t length) {
  const std::filesystem::path appData = os::appDataFolder();
  if (appData.empty()) return;
  const std::filesystem::path folder = appData / "KorvelAudio" / "CrashReports";
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  std::FILE* file = std::fopen((folder / "host_shield_log.txt").c_str(), "a");
  if (!file) return;
  std::fwrite(text, 1, length, file);
  std::fclose(file);
}
