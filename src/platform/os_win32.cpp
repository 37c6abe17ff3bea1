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
  if (length == 0 || length >= 32768) return std::filesystem::path(L".");
  return std::filesystem::path(std::wstring(buffer, length));
}

}  // namespace os
