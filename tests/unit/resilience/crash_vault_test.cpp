#include "resilience/crash_vault.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "instance_fixture.h"

namespace {

// Each case writes its own session file under a private APPDATA.
class CrashVaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = std::filesystem::temp_directory_path() / ("korvel-vault-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    setenv("APPDATA", folder.c_str(), 1);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  void writeSession(std::size_t bytes) {
    std::filesystem::create_directories(sessionFilePath().parent_path());
    std::ofstream(sessionFilePath(), std::ios::binary) << std::string(bytes, 'k');
  }

  std::filesystem::path folder;
};

TEST_F(CrashVaultTest, SessionFileLivesUnderTheApplicationDataFolder) {
  EXPECT_EQ(sessionFilePath(), folder / "KorvelAudio" / "CrashVault" / "KorvelVesko_session.chnk");
}

TEST_F(CrashVaultTest, OnlyASessionOfMoreThanSixteenBytesIsRecoverable) {
  EXPECT_FALSE(sessionFileRecoverable());
  writeSession(16);
  EXPECT_FALSE(sessionFileRecoverable());
  writeSession(17);
  EXPECT_TRUE(sessionFileRecoverable());
  InstancePtr instance(createInstance(nullptr));
  EXPECT_TRUE(instance->editor.sessionRecoverable);
}

}  // namespace
