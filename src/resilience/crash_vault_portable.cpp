#include "resilience/crash_vault.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/os.h"
#include "shared/plugin_names.h"

namespace {

constexpr std::uintmax_t kEmptySessionBytes = 16;

// Unique per process and save, so two writers never share a temporary file.
std::filesystem::path temporaryPathFor(const std::filesystem::path& target) {
  static std::atomic<std::uint32_t> serial{0};
  std::filesystem::path temporary = target;
  temporary += "." + std::to_string(os::processId()) + "-" + std::to_string(serial.fetch_add(1)) + ".tmp";
  return temporary;
}

bool writeWholeFile(const std::filesystem::path& path, std::string_view text) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) return false;
  file.write(text.data(), static_cast<std::streamsize>(text.size()));
  file.close();  // a full disk often shows only here
  return !file.fail();
}

}  // namespace

std::filesystem::path sessionFilePath() {
  const std::filesystem::path appData = os::appDataFolder();
  if (appData.empty()) return {};
  return appData / "KorvelAudio" / "CrashVault" / (std::string(kEffectName) + "_session.chnk");
}

bool sessionFileRecoverable() {
  const std::filesystem::path path = sessionFilePath();
  std::error_code error;
  std::uintmax_t size = path.empty() ? 0 : std::filesystem::file_size(path, error);
  return !error && size > kEmptySessionBytes;
}

bool saveSession(std::string_view sessionText) {
  const std::filesystem::path target = sessionFilePath();
  if (sessionText.empty() || target.empty()) return false;
  std::error_code ignored;
  std::filesystem::create_directories(target.parent_path(), ignored);  // the open decides
  const std::filesystem::path temporary = temporaryPathFor(target);
  if (writeWholeFile(temporary, sessionText) && os::replaceFile(temporary, target)) return true;
  std::filesystem::remove(temporary, ignored);
  return false;
}

std::optional<SavedSession> readSession() {
  const std::filesystem::path path = sessionFilePath();
  if (path.empty()) return std::nullopt;
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  SavedSession session;
  session.text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  if (file.bad()) return std::nullopt;
  std::error_code error;
  const auto written = std::filesystem::last_write_time(path, error);
  if (!error) {
    const auto since1970 = std::chrono::file_clock::to_sys(written).time_since_epoch();
    session.savedAt = std::chrono::duration_cast<std::chrono::seconds>(since1970).count();
  }
  return session;
}

void markSessionDirty(SessionDebounce& debounce, std::uint64_t now) {
  debounce.dirty = true;
  debounce.dirtyTick = now;
}

bool sessionSaveDue(const SessionDebounce& debounce, std::uint64_t now) {
  return debounce.dirty && now - debounce.dirtyTick >= kSessionSaveDelayMilliseconds;
}
