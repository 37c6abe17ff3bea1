// The crash vault: a recoverable copy of the session on disk. One file per user, shared by every
// instance in every process; the most recent save wins.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// "<application data>/KorvelAudio/CrashVault/KorvelVesko_session.chnk"; empty without an
// application-data folder.
std::filesystem::path sessionFilePath();
// A session is worth offering back only when its file holds more than 16 bytes.
bool sessionFileRecoverable();
// Replaces the file with the text in one step: a temporary file in the same folder, every write
// and the close checked, then put in the old one's place. False on any failure, which leaves the
// old file as it was. It first removes the temporary files that writers since ended left there.
bool saveSession(std::string_view sessionText);

struct SavedSession {
  std::string text;
  std::int64_t savedAt = 0;  // seconds since 1970 (UTC) of the file's last write
};
// The file as it is now; nothing when there is none or it cannot be read.
std::optional<SavedSession> readSession();

// An edit is saved once 1.5 s have passed without another.
constexpr std::uint64_t kSessionSaveDelayMilliseconds = 1500;

struct SessionDebounce {
  bool dirty = false;          // a change waits to be saved
  std::uint64_t dirtyTick = 0;  // tick of the last change, milliseconds
};

void markSessionDirty(SessionDebounce& debounce, std::uint64_t now);
bool sessionSaveDue(const SessionDebounce& debounce, std::uint64_t now);
