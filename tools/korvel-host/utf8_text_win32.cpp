/*
 * Converts between UTF-8 and UTF-16 at the edge of the Windows calls, so the rest of the program
 * handles only UTF-8. Each conversion calls the system twice, first for the length and then for
 * the text.
 */
#include <windows.h>
#include <shellapi.h>

#include "utf8_text.h"
#include "utf8_text_win32.h"

namespace {

std::string narrowUtf8(const wchar_t* text) {
  // With -1 as the input length the count includes the terminating zero, which the last resize
  // drops: "é" measures 3 and ends as 2 bytes.
  int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return {};
  std::string narrow(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, narrow.data(), length, nullptr, nullptr);
  narrow.resize(static_cast<size_t>(length - 1));
  return narrow;
}

}  // namespace

std::wstring widenUtf8(const std::string& text) {
  int length = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
  if (length <= 0) return {};
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, wide.data(), length);
  wide.resize(static_cast<size_t>(length - 1));
  return wide;
}

std::vector<std::string> utf8Arguments(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  // If the system's split disagrees with argc, the narrow arguments are used as they came.
  if (!wide || count != argc) {
    if (wide) LocalFree(wide);
    return std::vector<std::string>(argv, argv + argc);
  }
  std::vector<std::string> arguments;
  for (int index = 0; index < count; ++index) arguments.push_back(narrowUtf8(wide[index]));
  // One call frees the array and its strings, so it must follow the copying.
  LocalFree(wide);
  return arguments;
}

std::FILE* openUtf8File(const std::string& path, const char* mode) {
  return _wfopen(widenUtf8(path).c_str(), widenUtf8(mode).c_str());
}
