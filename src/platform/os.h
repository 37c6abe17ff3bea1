// The operating-system seam: one implementation per platform.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>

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
// Local calendar time of a wall-clock second, thread-safe.
std::tm localTime(std::time_t time);
// Puts `from` in place of `to` in one step, durably: a reader sees the old file or the new one.
bool replaceFile(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace os
