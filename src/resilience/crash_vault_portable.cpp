#include "resilience/crash_vault.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "platform/os.h"
#include "shared/plugin_names.h"

namespace {

constexpr std::uintmax_t kEmptySessionBytes = 16;

// "<target>.<process>-<serial>.tmp": unique per process and save, so two writers never share one.
std::filesystem::path temporaryPath(const std::filesystem::path& target, std::uint32_t process, std::uint32_t serial) {
  std::filesystem::path temporary = target;
  temporary += "." + std::to_string(process) + "-" + std::to_string(serial) + ".tmp";
  return temporary;
}

std::filesystem::path nextTemporaryPath(const std::filesystem::path& target) {
  static std::atomic<std::uint32_t> serial{0};
  return temporaryPath(target, os::processId(), serial.fetch_add(1));
}

// The decimal number of at most ten digits at `at` in `text`; `at` moves past its digits.
template <typename Text>
std::optional<std::uint32_t> readNumber(const Text& text, std::size_t& at) {
  std::uint64_t value = 0;
  const std::size_t start = at;
  while (at < text.size() && at - start < 10 && text[at] >= '0' && text[at] <= '9')
    value = 10 * value + static_cast<std::uint64_t>(text[at++] - '0');
  if (at == start || value > UINT32_MAX) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

// The writing process when `name` is exactly a name temporaryPath gives for `target`.
std::optional<std::uint32_t> temporaryFileWriter(const std::filesystem::path& target,
                                                 const std::filesystem::path& name) {
  const auto& text = name.native();
  const auto targetName = target.filename().native();
  if (text.size() <= targetName.size() || text.compare(0, targetName.size(), targetName) != 0) return std::nullopt;
  std::size_t at = targetName.size() + 1;
  const std::optional<std::uint32_t> process = readNumber(text, at);
  ++at;
  const std::optional<std::uint32_t> serial = process ? readNumber(text, at) : std::nullopt;
  if (!serial || temporaryPath(target, *process, *serial).filename().native() != text) return std::nullopt;
  return process;
}

// A writer killed before its rename leaves its temporary file behind. Only files of exactly our
// temporary names in the vault's own folder go, and only once their writer has ended: never one of
// this process, whose other instances may be writing it.
void sweepStaleTemporaryFiles(const std::filesystem::path& target) {
  const std::filesystem::path folder = target.parent_path();
  std::vector<os::FolderEntry> entries;
  if (!os::listFolder(folder, entries)) return;
  std::error_code ignored;
  for (const os::FolderEntry& entry : entries) {
    if (entry.link || entry.kind != os::EntryKind::file) continue;
    const std::optional<std::uint32_t> writer = temporaryFileWriter(target, entry.name);
    if (writer && *writer != os::processId() && !os::processRunning(*writer))
      std::filesystem::remove(folder / entry.name, ignored);
  }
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
  sweepStaleTemporaryFiles(target);
  const std::filesystem::path temporary = nextTemporaryPath(target);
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
