#include <windows.h>

#include <cstring>

#include "plugin_module.h"
#include "utf8_text_win32.h"

namespace {

std::string lastErrorText() {
  DWORD code = GetLastError();
  char buffer[256] = {};
  DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                buffer, sizeof(buffer), nullptr);
  // System messages end in a line break; the error must stay on one line.
  while (length > 0 && (buffer[length - 1] == '\n' || buffer[length - 1] == '\r' || buffer[length - 1] == ' '))
    buffer[--length] = '\0';
  if (length == 0) return "error " + std::to_string(code);
  return buffer;
}

}  // namespace

PluginEntryProc librarySymbol(void* handle, const char* name) {
  FARPROC symbol = GetProcAddress(static_cast<HMODULE>(handle), name);
  PluginEntryProc entry = nullptr;
  static_assert(sizeof(symbol) == sizeof(entry));
  std::memcpy(&entry, &symbol, sizeof(entry));
  return entry;
}

void* openLibrary(const std::string& path, std::string& reason) {
  // No "missing DLL" dialog box: a command-line host reports the failure itself.
  UINT previousMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  HMODULE handle = LoadLibraryW(widenUtf8(path).c_str());
  if (!handle) reason = lastErrorText();
  SetErrorMode(previousMode);
  return handle;
}

void closeLibrary(void* handle) { FreeLibrary(static_cast<HMODULE>(handle)); }
