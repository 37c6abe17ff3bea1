// A process locale whose decimal separator is a comma, as some hosts set one.
#pragma once

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

// Selects it for LC_NUMERIC, built on the spot when none is installed; false when neither works.
inline bool selectCommaLocale() {
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "nl_NL.UTF-8", "de_DE"})
    if (std::setlocale(LC_NUMERIC, name)) return true;
  std::filesystem::path folder = std::filesystem::temp_directory_path() / "korvel-comma-locale";
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  std::string command = "localedef -i de_DE -f UTF-8 '" + (folder / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
  if (std::system(command.c_str()) == -1) return false;
  setenv("LOCPATH", folder.c_str(), 1);
  return std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
}
