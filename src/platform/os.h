// The operating-system seam: one implementation per platform.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace os {

// Milliseconds from an arbitrary start, monotonic.
std::uint64_t tickMilliseconds();
void yieldThread();
// Empty when unset.
std::string environmentVariable(const char* name);
// APPDATA when set; else the platform's per-user configuration folder.
std::filesystem::path appDataFolder();

}  // namespace os
