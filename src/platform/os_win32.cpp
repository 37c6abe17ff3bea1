/*
 * Answers the portable layer's calls with Win32 and C runtime functions for time, threads,
 * processes, environment and files. System failures come back as empty values, false or zero. A
 * ReadableFile ties three routines together: openReadableFile fills it, readFileAt seeks and reads
 * through it, and closeReadableFile ends it. listFolder gives bare names in the order the system
 * finds them, leaving joining and sorting to the caller.
 */
#include <windows.h>
#include <shlwapi.h>

#include <io.h>

#include "platform/os.h"

namespace os {

std::uint64_t tickMilliseconds() { return GetTickCount64(); }

void yieldThread() { SwitchToThread(); }

std::string environmentVariable(const char* name) {
  char buffer[32768];
  DWORD length = GetEnvironmentVariableA(name, buffer, sizeof(buffer));
  // On success the length leaves out the terminator; for a value too long it is the size needed
  // instead, so such a value gives an empty string, as an unset one does.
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

// A process object becomes signalled when its process ends, so a wait of zero time that runs out
// means it is still running.
bool processRunning(std::uint32_t id) {
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, id);
  if (!process) return GetLastError() == ERROR_ACCESS_DENIED;  // it exists, under another account
  // An ended process lives on as an object while anyone holds a handle to it.
  const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  CloseHandle(process);
  return running;
}

std::tm localTime(std::time_t time) {
  std::tm local{};
  localtime_s(&local, &time);
  return local;
}

bool replaceFile(const std::filesystem::path& from, const std::filesystem::path& to) {
  // Without MOVEFILE_COPY_ALLOWED a move to another volume fails rather than becoming a copy, so
  // both paths must share a volume.
  return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

std::filesystem::path moduleFolder() {
  HMODULE module = nullptr;
  // Looking up this function's own address finds the module that holds this code, which in a
  // plug-in is the DLL and not the host's program. The reference count stays as it was, so there
  // is no handle to release.
  const DWORD flags = GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT;
  if (!GetModuleHandleExW(flags, reinterpret_cast<LPCWSTR>(&moduleFolder), &module)) return {};
  wchar_t buffer[32768];
  DWORD length = GetModuleFileNameW(module, buffer, 32768);
  if (length == 0 || length >= 32768) return {};
  return std::filesystem::path(std::wstring(buffer, length)).parent_path();
}

std::filesystem::path commonPluginFolder() { return std::filesystem::path(L"C:\\Program Files\\VstPlugins"); }

bool openReadableFile(const std::filesystem::path& path, ReadableFile& file) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
  std::FILE* handle = _wfopen(path.c_str(), L"rb");
  if (!handle) return false;
  const __int64 size = _filelengthi64(_fileno(handle));
  // Pipes and devices can open as well, but have no fixed size to seek in. `file` is filled only
  // after this check, so a failed open leaves it untouched.
  if (size < 0 || GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(handle)))) != FILE_TYPE_DISK) {
    std::fclose(handle);
    return false;
  }
  file.handle = handle;
  file.size = static_cast<std::uint64_t>(size);
  return true;
}

std::size_t readFileAt(ReadableFile& file, std::uint64_t offset, void* buffer, std::size_t bytes) {
  // A larger offset would turn negative in the signed cast below.
  if (!file.handle || offset > static_cast<std::uint64_t>(INT64_MAX)) return 0;
  if (_fseeki64(file.handle, static_cast<__int64>(offset), SEEK_SET) != 0) return 0;
  return std::fread(buffer, 1, bytes, file.handle);
}

void closeReadableFile(ReadableFile& file) {
  if (file.handle) std::fclose(file.handle);
  // Clearing the handle makes a second close do nothing and later reads return 0.
  file = {};
}

namespace {

bool isDots(const wchar_t* name) {
  return name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0'));
}

}  // namespace

bool listFolder(const std::filesystem::path& folder, std::vector<FolderEntry>& entries) {
  entries.clear();
  const std::wstring pattern = (folder / L"*").native();
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr,
                                   FIND_FIRST_EX_LARGE_FETCH);
  // No match at all counts as an empty folder and succeeds; other errors, such as a missing path,
  // return false.
  if (search == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
  do {
    if (isDots(found.cFileName)) continue;
    const bool isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // Junctions and symbolic links lead out of the tree, or round in a circle.
    const bool link = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    entries.push_back({std::filesystem::path(found.cFileName), isFolder ? EntryKind::folder : EntryKind::file, link});
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return true;
}

int naturalCompare(const std::filesystem::path& a, const std::filesystem::path& b) {
  const int result = StrCmpLogicalW(a.c_str(), b.c_str());
  return result < 0 ? -1 : result > 0 ? 1 : 0;
}

}  // namespace os
