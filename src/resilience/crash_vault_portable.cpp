#include "resilience/crash_vault.h"

#include <system_error>

#include "shared/plugin_names.h"
#include "platform/os.h"

namespace {
constexpr std::uintmax_t kEmptySessionBytes = 16;
}

std::filesystem::path sessionFilePath() {
  return os::appDataFolder() / "KorvelAudio" / "CrashVault" / (std::string(kEffectName) + "_session.chnk");
}

bool sessionFileRecoverable() {
  std::error_code error;
  std::uintmax_t size = std::filesystem::file_size(sessionFilePath(), error);
  return !error && size > kEmptySessionBytes;
}

void saveSession(std::string_view) {}
