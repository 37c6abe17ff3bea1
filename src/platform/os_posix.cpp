#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <thread>
#include <utility>

#include "platform/os.h"

namespace os {

std::uint64_t tickMilliseconds() {
  using namespace std::chrono;
  return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void yieldThread() { std::this_thread::yield(); }

std::string environmentVariable(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

std::filesystem::path appDataFolder() {
  std::string appData = environmentVariable("APPDATA");
  if (!appData.empty()) return appData;
  std::string xdg = environmentVariable("XDG_DATA_HOME");
  if (!xdg.empty()) return xdg;
  std::string home = environmentVariable("HOME");
  return home.empty() ? std::filesystem::path() : std::filesystem::path(home) / ".local" / "share";
}

std::uint32_t currentThreadId() { return static_cast<std::uint32_t>(gettid()); }

std::uint32_t processId() { return static_cast<std::uint32_t>(getpid()); }

bool processRunning(std::uint32_t id) {
  // 0 and ids beyond pid_t would name process groups, not a process.
  if (id == 0 || id > static_cast<std::uint32_t>(std::numeric_limits<pid_t>::max())) return false;
  // Signal 0 only asks; EPERM answers for a process of another account.
  return kill(static_cast<pid_t>(id), 0) == 0 || errno == EPERM;
}

std::tm localTime(std::time_t time) {
  std::tm local{};
  localtime_r(&time, &local);
  return local;
}

bool replaceFile(const std::filesystem::path& from, const std::filesystem::path& to) {
  // The data reaches the disk before the name does, or a power cut could leave the new name empty.
  int descriptor = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return false;
  bool synced = ::fsync(descriptor) == 0;
  synced = ::close(descriptor) == 0 && synced;
  return synced && std::rename(from.c_str(), to.c_str()) == 0;
}

std::filesystem::path moduleFolder() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<const void*>(&moduleFolder), &info) == 0 || !info.dli_fname) return {};
  return std::filesystem::path(info.dli_fname).parent_path();
}

std::filesystem::path commonPluginFolder() { return {}; }

bool openReadableFile(const std::filesystem::path& path, ReadableFile& file) {
  // Opening a pipe waits for its writer unless the open itself does not wait.
  const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return false;
  struct stat status {};
  std::FILE* handle = nullptr;
  if (fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) && fcntl(descriptor, F_SETFL, 0) == 0)
    handle = fdopen(descriptor, "rb");
  if (!handle) {
    close(descriptor);
    return false;
  }
  file.handle = handle;
  file.size = static_cast<std::uint64_t>(status.st_size);
  return true;
}

std::size_t readFileAt(ReadableFile& file, std::uint64_t offset, void* buffer, std::size_t bytes) {
  if (!file.handle || offset > static_cast<std::uint64_t>(INT64_MAX)) return 0;
  if (fseeko(file.handle, static_cast<off_t>(offset), SEEK_SET) != 0) return 0;
  return std::fread(buffer, 1, bytes, file.handle);
}

void closeReadableFile(ReadableFile& file) {
  if (file.handle) std::fclose(file.handle);
  file = {};
}

namespace {

bool isDots(const char* name) { return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')); }

// A d_type value from a status; DT_UNKNOWN when the status could not be taken.
unsigned char typeOf(int statusResult, const struct stat& status) {
  if (statusResult != 0) return DT_UNKNOWN;
  if (S_ISDIR(status.st_mode)) return DT_DIR;
  if (S_ISREG(status.st_mode)) return DT_REG;
  return S_ISLNK(status.st_mode) ? DT_LNK : DT_UNKNOWN;
}

// False for anything but a file, a folder or a link to one of them.
bool describeEntry(int folder, const dirent& entry, FolderEntry& described) {
  unsigned char type = entry.d_type;
  struct stat status {};
  if (type == DT_UNKNOWN) type = typeOf(fstatat(folder, entry.d_name, &status, AT_SYMLINK_NOFOLLOW), status);
  described.link = type == DT_LNK;
  if (described.link) type = typeOf(fstatat(folder, entry.d_name, &status, 0), status);
  if (type != DT_DIR && type != DT_REG) return false;
  described.kind = type == DT_DIR ? EntryKind::folder : EntryKind::file;
  described.name = entry.d_name;
  return true;
}

bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// Letters compare without case and after every other ASCII character, as the shell orders them;
// bytes of non-ASCII characters come last, in code order.
int characterRank(unsigned char c) {
  if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
  if (c >= 'a' && c <= 'z') return 0x100 + c;
  if (c >= 0x80) return 0x200 + c;
  return c;
}

// Compares the digit runs starting at a[i] and b[j] by value and moves both past them.
int compareNumbers(const std::string& a, std::size_t& i, const std::string& b, std::size_t& j) {
  while (i + 1 < a.size() && a[i] == '0' && isDigit(static_cast<unsigned char>(a[i + 1]))) ++i;
  while (j + 1 < b.size() && b[j] == '0' && isDigit(static_cast<unsigned char>(b[j + 1]))) ++j;
  std::size_t endA = i, endB = j;
  while (endA < a.size() && isDigit(static_cast<unsigned char>(a[endA]))) ++endA;
  while (endB < b.size() && isDigit(static_cast<unsigned char>(b[endB]))) ++endB;
  int result = 0;
  if (endA - i != endB - j) result = endA - i < endB - j ? -1 : 1;
  else result = a.compare(i, endA - i, b, j, endB - j);
  i = endA;
  j = endB;
  return result < 0 ? -1 : result > 0 ? 1 : 0;
}

}  // namespace

bool listFolder(const std::filesystem::path& folder, std::vector<FolderEntry>& entries) {
  entries.clear();
  DIR* directory = opendir(folder.c_str());
  if (!directory) return false;
  const int descriptor = dirfd(directory);
  while (const dirent* entry = readdir(directory)) {
    FolderEntry described{};
    if (!isDots(entry->d_name) && describeEntry(descriptor, *entry, described)) entries.push_back(std::move(described));
  }
  closedir(directory);
  return true;
}

int naturalCompare(const std::filesystem::path& first, const std::filesystem::path& second) {
  const std::string& a = first.native();
  const std::string& b = second.native();
  std::size_t i = 0, j = 0;
  while (i < a.size()) {
    if (j >= b.size()) return 1;
    const auto ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[j]);
    if (isDigit(ca) || isDigit(cb)) {
      if (!isDigit(cb)) return -1;
      if (!isDigit(ca)) return 1;
      if (int result = compareNumbers(a, i, b, j)) return result;
      continue;
    }
    if (int difference = characterRank(ca) - characterRank(cb)) return difference < 0 ? -1 : 1;
    ++i;
    ++j;
  }
  return j < b.size() ? -1 : 0;
}

}  // namespace os
