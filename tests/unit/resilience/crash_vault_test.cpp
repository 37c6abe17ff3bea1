/*
 * Exercises the session text kept on disk: where it lives, how a save replaces it, when a change
 * becomes due, and how it is offered and recovered. The fixture points the application data folder
 * at a private one before the hosted instance starts, so sessionFilePath() and the instance agree
 * on the same place. Delayed saves run on ticks passed in by the tests, first to
 * markSessionChanged and then to saveSessionWhenDue, so no test waits for the delay. Real
 * processes are forked where a killed or ended writer matters.
 */
#include "resilience/crash_vault.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

#include "host/session_vault.h"
#include "host/state_chunk.h"
#include "hosted_effect.h"
#include "instance_fixture.h"
#include "private_app_data.h"
#include "samples/pad_edits.h"
#include "samples/sample_edits.h"

namespace {

// Reads in binary, so sizes and bytes compare exactly. A file that can't be opened reads as an
// empty string rather than an error.
std::string fileText(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A whole vault text as the chunk's grammar gives it: header, kit, 292 values, the EQ section.
std::string completeSessionText(int kit) {
  std::string text = std::string(kChunkHeader) + std::to_string(kit) + ":";
  for (int i = 0; i < kParameterCount; ++i) text += "0.50000,";
  text += "|EQ2:0;";
  // Each group is 22 characters and ends in ';', so the text's last byte belongs to the grammar
  // and a cut of one byte is already a defect.
  for (int group = 0; group < 17; ++group) text += "1:1000.0,0.00,1.00,0,;";
  return text;
}

class CrashVaultTest : public HostedEffectFixture {
 protected:
  void SetUp() override {
    // The folder has to come first: an instance looks for a recoverable session while it is being
    // created, and would otherwise look in the folder of whoever runs the tests.
    appData = std::make_unique<PrivateAppData>("korvel-vault");
    HostedEffectFixture::SetUp();
  }
  void TearDown() override {
    // Reverse order of SetUp: the instance is closed while its private folder is still in force.
    HostedEffectFixture::TearDown();
    appData.reset();
  }

  void writeSessionFile(const std::string& text) {
    std::filesystem::create_directories(sessionFilePath().parent_path());
    // The unnamed stream closes at the end of the statement, so the text is on disk before the
    // next call reads it. Writing directly, not through saveSession, lets a test plant texts of
    // its own choosing, cut ones included.
    std::ofstream(sessionFilePath(), std::ios::binary) << text;
  }

  std::unique_ptr<PrivateAppData> appData;
};

TEST_F(CrashVaultTest, SessionFileLivesUnderTheApplicationDataFolder) {
  EXPECT_EQ(sessionFilePath(), appData->folder() / "KorvelAudio" / "CrashVault" / "KorvelVesko_session.chnk");
}

TEST(CrashVaultFolder, WithoutApplicationDataTheUsersDataFolderServesAndWithoutAnyNothingIsSaved) {
  struct Case {
    const char* xdgDataHome;
    const char* home;
    const char* expected;  // the vault folder, or "" for none
  };
  // XDG_DATA_HOME wins over HOME when both are set. The row with neither must stay last, because
  // the checks after the loop rely on the environment it leaves behind.
  const Case cases[] = {
      {"/data/xdg", "/home/user", "/data/xdg/KorvelAudio/CrashVault"},
      {nullptr, "/home/user", "/home/user/.local/share/KorvelAudio/CrashVault"},
      {nullptr, nullptr, ""},
  };
  // Copied into a string because the pointer from getenv may no longer hold once the variable is
  // changed.
  const std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
  unsetenv("APPDATA");
  for (const Case& c : cases) {
    c.xdgDataHome ? setenv("XDG_DATA_HOME", c.xdgDataHome, 1) : unsetenv("XDG_DATA_HOME");
    c.home ? setenv("HOME", c.home, 1) : unsetenv("HOME");
    EXPECT_EQ(sessionFilePath().parent_path().string(), c.expected);
  }
  // Neither variable is set at this point, so there is no folder: a save reports failure and a
  // read finds nothing.
  EXPECT_FALSE(saveSession("KORVELVESKO_V1:0:"));
  EXPECT_FALSE(readSession());
  setenv("HOME", savedHome.c_str(), 1);
}

// The limit is on size alone: 16 bytes are refused and 17 accepted, though neither text is a valid
// session. Parsing is left to sessionOffer and recoverSession.
TEST_F(CrashVaultTest, OnlyASessionOfMoreThanSixteenBytesIsRecoverable) {
  EXPECT_FALSE(sessionFileRecoverable());
  writeSessionFile(std::string(16, 'k'));
  EXPECT_FALSE(sessionFileRecoverable());
  writeSessionFile(std::string(17, 'k'));
  EXPECT_TRUE(sessionFileRecoverable());
  // The fixture's own instance was created before there was a file, so a second one is needed to
  // see the flag taken at creation.
  InstancePtr created(createInstance(nullptr));
  EXPECT_TRUE(created->editor.sessionRecoverable);
}

TEST_F(CrashVaultTest, SaveReplacesTheWholeFileAndLeavesNoTemporaryFileBehind) {
  ASSERT_TRUE(saveSession(std::string(5000, 'a')));
  // Writing five bytes over the old text without replacing it would leave 4995 old bytes behind
  // them.
  ASSERT_TRUE(saveSession("short"));
  EXPECT_EQ(fileText(sessionFilePath()), "short");
  const auto folder = sessionFilePath().parent_path();
  // Counts the folder's entries; the one expected is the session file itself.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
  // An empty text is refused before it can cost the user the session already saved.
  EXPECT_FALSE(saveSession(""));
  EXPECT_EQ(fileText(sessionFilePath()), "short");
}

TEST_F(CrashVaultTest, FailedSaveKeepsTheOldFileAndTheChangeWaiting) {
  // A folder in the file's place: the replace fails as it would on a locked or read-only file.
  std::filesystem::create_directories(sessionFilePath() / "occupied");
  // Marked at tick 0 and checked exactly one delay later, so the save is due and really attempted.
  markSessionChanged(*instance, 0);
  saveSessionWhenDue(*instance, kSessionSaveDelayMilliseconds);
  // Still dirty after the failure, so the change isn't taken for saved.
  EXPECT_TRUE(instance->vault.debounce.dirty);
  EXPECT_TRUE(std::filesystem::is_directory(sessionFilePath()));
  // The one entry is the folder blocking the way; the failed save has removed its temporary file.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(sessionFilePath().parent_path()), {}), 1);
}

TEST_F(CrashVaultTest, APatternEditIsSavedOnceTheDelayHasPassed) {
  instance->sessionChanged = true;
  // The flag carries no time of its own. The first timer call that sees it starts the wait, here
  // at 1000, so the file appears only one full delay after that.
  saveSessionWhenDue(*instance, 1000);
  EXPECT_FALSE(std::filesystem::exists(sessionFilePath()));
  saveSessionWhenDue(*instance, 1000 + kSessionSaveDelayMilliseconds);
  EXPECT_TRUE(std::filesystem::exists(sessionFilePath()));
  EXPECT_FALSE(instance->sessionChanged.load());
}

// A writer killed at any moment leaves either the old complete text or the new one, never a mix.
TEST_F(CrashVaultTest, KilledWriterLeavesTheOldTextOrTheNewOne) {
  // Both texts are 1 MiB, long enough for a kill to land in the middle of a write. Being equally
  // long, they can only be told apart, or a mix detected, by comparing contents.
  const std::string first(1 << 20, 'a');
  const std::string second(1 << 20, 'b');
  ASSERT_TRUE(saveSession(first));
  for (int round = 0; round < 40; ++round) {
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
      // The child must never leave this loop, or it would go on running the test as a second copy;
      // only the SIGKILL ends it.
      for (;;) {
        saveSession(second);
        saveSession(first);
      }
    }
    // The wait grows from 500 microseconds in round 0 to 15983 in round 39, so the kills fall at
    // different points of a save.
    std::this_thread::sleep_for(std::chrono::microseconds(500 + 397 * round));
    kill(writer, SIGKILL);
    int status = 0;
    // Once reaped, the writer can't touch the file any more, and its id counts as ended for the
    // sweep checked below.
    waitpid(writer, &status, 0);
    const std::string text = fileText(sessionFilePath());
    EXPECT_TRUE(text == first || text == second) << "round " << round << ": " << text.size() << " bytes";
  }
  // Whatever temporary files the killed writers left, the next save sweeps them.
  ASSERT_TRUE(saveSession(first));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(sessionFilePath().parent_path()), {}), 1);
}

// The id of a process that has ended and been reaped.
pid_t endedProcess() {
  const pid_t child = fork();
  // _exit leaves without running the exit handlers or flushing the buffers copied from the test
  // process.
  if (child == 0) _exit(0);
  int status = 0;
  waitpid(child, &status, 0);
  return child;
}

// A swept name is the session file's name, a dot, the id of an ended process, a dash, a number and
// ".tmp", matched exactly. The number must fit 32 unsigned bits: 4294967295 is swept, 4294967296
// stays. A leading zero in the id, another case or anything after ".tmp" also keeps the file.
TEST_F(CrashVaultTest, ASaveSweepsOnlyTheTemporaryFilesOfEndedWritersUnderOurOwnNames) {
  const std::filesystem::path folder = sessionFilePath().parent_path();
  const std::string session = sessionFilePath().filename().string();
  const std::string ended = std::to_string(endedProcess());
  const std::string ours = std::to_string(getpid());
  // The parent is a process other than this one that is sure to be alive during the test.
  const std::string running = std::to_string(getppid());
  struct Case {
    std::string name;
    bool swept;
  };
  const Case cases[] = {
      {session + "." + ended + "-0.tmp", true},
      {session + "." + ended + "-4294967295.tmp", true},
      {session + "." + ours + "-999.tmp", false},  // another instance of this process may be writing it
      {session + "." + running + "-0.tmp", false},
      {session + ".0" + ended + "-0.tmp", false},
      {session + "." + ended + "-4294967296.tmp", false},
      {session + "." + ended + "-0.tmp.bak", false},
      {session + "." + ended + "-0.TMP", false},
      {session + "." + ended + ".tmp", false},
      {session + "." + ended + "-.tmp", false},
      {session + "-" + ended + "-0.tmp", false},
      {"Other_session.chnk." + ended + "-0.tmp", false},
      {ended + "-0.tmp", false},
  };
  std::filesystem::create_directories(folder);
  for (const Case& c : cases) std::ofstream(folder / c.name) << "left over";
  // A folder and a link of a swept name, and a file of one beside the vault's folder, all stay.
  const std::string alsoEnded = session + "." + ended + "-1.tmp";
  std::filesystem::create_directories(folder / alsoEnded);
  const std::string linked = session + "." + ended + "-2.tmp";
  std::ofstream(folder.parent_path() / linked) << "outside";
  // The link's target lies outside the vault folder and holds its own text, so a sweep that
  // followed links would show up there.
  std::filesystem::create_symlink(folder.parent_path() / linked, folder / linked);

  ASSERT_TRUE(saveSession("saved"));
  for (const Case& c : cases) EXPECT_EQ(std::filesystem::exists(folder / c.name), !c.swept) << c.name;
  EXPECT_TRUE(std::filesystem::is_directory(folder / alsoEnded));
  EXPECT_TRUE(std::filesystem::is_symlink(folder / linked));
  EXPECT_EQ(fileText(folder.parent_path() / linked), "outside");
  EXPECT_EQ(fileText(sessionFilePath()), "saved");
}

// Editor changes at the given ticks, then the timer at `checkedAt`: saved or not.
struct DebounceCase {
  const char* name;
  // Ticks of the changes; markCount says how many are used, since the unused ones are 0 and that
  // is a tick like any other.
  std::uint64_t marks[2];
  int markCount;
  std::uint64_t checkedAt;
  bool saved;
};

// The wait counts from the last change: one at 1000 is due at 2500 but not at 2499, and a second
// at 2000 moves that to 3500.
TEST_F(CrashVaultTest, EditorChangesAreSavedOnceTheLastIsOneAndAHalfSecondsOld) {
  const DebounceCase cases[] = {
      {"just before", {1000}, 1, 2499, false},
      {"exactly then", {1000}, 1, 2500, true},
      {"a later change restarts the wait", {1000, 2000}, 2, 2500, false},
      {"the later change's own delay", {1000, 2000}, 2, 3500, true},
      {"no change, no save", {}, 0, 100000, false},
  };
  for (const DebounceCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with no file and no pending change. The save has to create its folders
    // again, as they go too.
    std::filesystem::remove_all(appData->folder());
    instance->vault.debounce = {};
    for (int m = 0; m < c.markCount; ++m) markSessionChanged(*instance, c.marks[m]);
    saveSessionWhenDue(*instance, c.checkedAt);
    EXPECT_EQ(std::filesystem::exists(sessionFilePath()), c.saved);
    // Dirty stays set exactly while a change is waiting: a save clears it, and without a mark it
    // was never set.
    EXPECT_EQ(instance->vault.debounce.dirty, c.markCount > 0 && !c.saved);
  }
}

TEST_F(CrashVaultTest, ChangesFromTheHostAreNeverSaved) {
  effect->setParameter(effect, 0, 0.3f);
  effect->dispatcher(effect, effSetProgram, 0, 7, nullptr, 0.0f);
  const std::string chunk = completeSessionText(3);
  effect->dispatcher(effect, effSetChunk, 0, static_cast<VstIntPtr>(chunk.size()), const_cast<char*>(chunk.data()),
                     0.0f);
  // Tick 60000 is far past the delay, so a change wrongly marked by any of the three host calls
  // would be written here.
  saveSessionWhenDue(*instance, 60000);
  EXPECT_FALSE(std::filesystem::exists(sessionFilePath()));
  EXPECT_FALSE(instance->editor.sessionRecoverable);
}

// The session text is the state without its sample edits, which a recovery leaves alone.
TEST_F(CrashVaultTest, TypedValueIsSavedAtOnceAsTheSessionText) {
  // Gives the state a sample edit to leave out; without one, the missing "|SFX1:" below would
  // prove nothing.
  ASSERT_TRUE(pushPadEdit(instance->engine, 2, {kEditReverse, 0, 0.0f, 0.0f}));
  // No timer call follows: the typed value itself writes the file.
  ASSERT_TRUE(applyTypedValue(*instance, 0, 50.0));
  std::string expected;
  buildStateChunk(*instance, expected, ChunkForm::Vault);
  const std::string saved = fileText(sessionFilePath());
  EXPECT_EQ(saved, expected);
  EXPECT_EQ(saved.find("|SFX1:"), std::string::npos);
  EXPECT_NE(saved.find("|PAT1:"), std::string::npos);
  EXPECT_TRUE(instance->editor.sessionRecoverable);
}

TEST_F(CrashVaultTest, RecoveryIsOfferedFirstAndOneUndoPutsBackWhatItReplaced) {
  EXPECT_FALSE(sessionOffer().available);
  EXPECT_FALSE(recoverSession(*instance));
  writeSessionFile(completeSessionText(12));
  const SessionOffer offer = sessionOffer();
  EXPECT_TRUE(offer.available);
  EXPECT_EQ(offer.kit, 12);
  EXPECT_NEAR(static_cast<double>(offer.savedAt),
              static_cast<double>(std::chrono::duration_cast<std::chrono::seconds>(
                                      std::chrono::system_clock::now().time_since_epoch()).count()),
              60.0);
  // The state just before recovery, in the default chunk form, which recoverSession must keep in
  // replacedState for the undo.
  std::string before;
  buildStateChunk(*instance, before);
  ASSERT_TRUE(recoverSession(*instance));
  EXPECT_TRUE(instance->editor.sessionRecoverable);
  EXPECT_EQ(instance->vault.replacedState, before);
  EXPECT_TRUE(undoRecovery(*instance));
  EXPECT_FALSE(undoRecovery(*instance));  // one undo, once
}

TEST_F(CrashVaultTest, SessionCutShortIsNeitherOfferedNorApplied) {
  const std::string whole = completeSessionText(12);
  // The cuts fall at the size limit, among the parameter values, inside the EQ section and just
  // before the last ';'. The third keeps the 7 characters of "|EQ2:0;" and one whole group of 22,
  // then ends 11 characters into the second group.
  for (std::size_t length : {std::size_t{16}, whole.size() / 2, whole.find("|EQ2:") + 40, whole.size() - 1}) {
    SCOPED_TRACE(length);
    writeSessionFile(whole.substr(0, length));
    EXPECT_FALSE(sessionOffer().available);
    EXPECT_FALSE(recoverSession(*instance));
    // A refused recovery replaces nothing, so it must not leave a state to undo either.
    EXPECT_TRUE(instance->vault.replacedState.empty());
  }
}

}  // namespace
