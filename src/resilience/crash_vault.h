// The crash vault: a recoverable copy of the session on disk.
#pragma once

#include <filesystem>
#include <string_view>

// "<application data>/KorvelAudio/CrashVault/KorvelVesko_session.chnk".
std::filesystem::path sessionFilePath();
// A session is worth offering back only when its file holds more than 16 bytes.
bool sessionFileRecoverable();
// Writes the session text now (after a typed value, a finished drag, the idle timer).
void saveSession(std::string_view sessionText);
