// A fresh application-data folder for one test, so the vault and the shield's log never touch
// another test's files or a real profile.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

class PrivateAppData {
 public:
  explicit PrivateAppData(const std::string& name)
      : folder_(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(folder_);
    setenv("APPDATA", folder_.c_str(), 1);
  }
  ~PrivateAppData() { std::filesystem::remove_all(folder_); }
  PrivateAppData(const PrivateAppData&) = delete;
  PrivateAppData& operator=(const PrivateAppData&) = delete;

  const std::filesystem::path& folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
};
