#include <windows.h>

#include "platform/os.h"

namespace os {

std::uint64_t tickMilliseconds() { return GetTickCount64(); }

void yieldThread() { SwitchToThread(); }

std::string environmentVariable(const char* name) {
  char buffer[32768];
  DWORD length = GetEnvironmentVariableA(name, buffer, sizeof(buffer));
  if (length == 0 || length >= sizeof(buffer)) return std::string();
  return std::string(buffer, length);
}

std::filesystem::path appDataFolder() {
  wchar_t buffer[32768];
  DWORD length = GetEnvironmentVariableW(L"APPDATA", buffer, 32768);
  if (length == 0 || length >= 32768) return std::filesystem::path();
  return std::filesystem::path(std::wstring(buffer, length));
}

std::uint32_t currentThreadId() { return GetCurrentThreadId(); }

std::uint32_t processId() { return GetCurrentProcessId(); }

std::tm localTime(std::time_t time) {
  std::tm local{};
  localtime_s(&local, &time);
  return local;
}

bool replaceFile(const std::filesystem::path& from, const std::filesystem::path& to) {
  return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

}  // namespace os
