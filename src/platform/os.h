// The operating-system seam: one implementation per platform.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace os {

// Milliseconds from an arbitrary start, monotonic.
std::uint64_t tickMilliseconds();
void yieldThread();
// Empty when unset.
std::string environmentVariable(const char* name);
// The per-user folder for the product's own files: APPDATA when set; on Linux otherwise
// $XDG_DATA_HOME or ~/.local/share. Empty when there is none, so nothing lands in a working folder.
std::filesystem::path appDataFolder();
std::uint32_t currentThreadId();
std::uint32_t processId();
// True while a process of that id exists, under any account.
bool processRunning(std::uint32_t id);
// Local calendar time of a wall-clock second, thread-safe.
std::tm localTime(std::time_t time);
// Puts `from` in place of `to` in one step, durably: a reader sees the old file or the new one.
bool replaceFile(const std::filesystem::path& from, const std::filesystem::path& to);
// The folder of the module (plug-in library or program) this code is linked into; empty if unknown.
std::filesystem::path moduleFolder();
// Where the platform keeps plug-ins for every user; empty where there is no such place.
std::filesystem::path commonPluginFolder();

// A file open for reading at 64-bit offsets: a 32-bit long would wrap past 2 GB on Windows.
struct ReadableFile {
  std::FILE* handle = nullptr;
  std::uint64_t size = 0;  // bytes, taken when opened
};
// Only a regular file opens: a pipe or a device named by a project must not block the caller.
bool openReadableFile(const std::filesystem::path& path, ReadableFile& file);
// Bytes actually read; short at the end of the file or on an error.
std::size_t readFileAt(ReadableFile& file, std::uint64_t offset, void* buffer, std::size_t bytes);
void closeReadableFile(ReadableFile& file);

enum class EntryKind { file, folder };
struct FolderEntry {
  std::filesystem::path name;  // the entry's own name, without the folder
  EntryKind kind;              // of what a link leads to
  bool link;                   // a symbolic link, junction or other reparse point: a walk must not follow it
};
// The files and folders directly inside `folder`, in the order the system gives them; devices,
// pipes and links to anything else are left out. False when the folder cannot be read.
bool listFolder(const std::filesystem::path& folder, std::vector<FolderEntry>& entries);

// Natural order of names, as the shell sorts them: case-insensitive, runs of digits by their value
// ("Kick 2" before "Kick 10"). Negative, zero or positive.
int naturalCompare(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace os
