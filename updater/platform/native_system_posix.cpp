// The system's operations on POSIX systems: /proc/self/exe, getpwuid_r, posix_spawn with setsid.
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <thread>
#include <vector>

#include "updater/common/texts.h"
#include "updater/platform/native_system.h"

// Passed to the child, so the started program inherits the updater's environment.
extern char** environ;

namespace tervane {
namespace {

constexpr size_t kUserNameLimit = 256;
// Computer names are cut to this many characters.
constexpr size_t kComputerNameLimit = 15;

// Starts `arguments` in a session of its own and does not wait for it: the
// updater ends right after starting Tervane.
void startDetached(std::vector<std::string> arguments) {
  std::vector<char*> argv;
  // `arguments` is taken by value, so data() gives the writable char pointers that posix_spawn's
  // argv needs.
  for (auto& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // The child leads a new session, so it is not tied to the updater's terminal or session.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  pid_t child = 0;
  // posix_spawnp searches PATH when argv[0] has no slash, which is how "xdg-open" is found. The
  // child is not waited for.
  posix_spawnp(&child, argv[0], nullptr, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
}

}  // namespace

std::string NativeSystem::ownExecutablePath() const {
  std::error_code error;
  auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  // An empty string when the link cannot be read.
  return error ? std::string() : path.string();
}

bool NativeSystem::fileExists(const std::string& path) const {
  struct stat s;
  // stat follows links, so a link to a file counts. Anything that is not a folder counts, devices
  // included.
  return ::stat(path.c_str(), &s) == 0 && !S_ISDIR(s.st_mode);
}

bool NativeSystem::folderExists(const std::string& path) const {
  struct stat s;
  return ::stat(path.c_str(), &s) == 0 && S_ISDIR(s.st_mode);
}

void NativeSystem::createFolderPath(const std::string& path) {
  // Throws std::filesystem::filesystem_error on failure.
  std::filesystem::create_directories(path);
}

void NativeSystem::setWorkingDirectory(const std::string& path) {
  if (::chdir(path.c_str()) != 0)
    throw std::system_error(errno, std::generic_category(), "Cannot change to folder " + path);
}

std::string NativeSystem::workingDirectory() const {
  return std::filesystem::current_path().string();
}

std::string NativeSystem::ownFileVersion() const {
#ifdef TERVANE_UPDATER_VERSION
  return TERVANE_UPDATER_VERSION;
#else
  return texts::kNoVersionResource;
#endif
}

// Programs here carry no version resource.
std::string NativeSystem::fileVersion(const std::string&) const { return {}; }

std::string NativeSystem::localUserName() const {
  std::vector<char> buffer(16384);
  struct passwd entry;
  struct passwd* found = nullptr;
  // Empty when the lookup fails or the user has no entry.
  if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found) return {};
  return std::string(found->pw_name).substr(0, kUserNameLimit);
}

std::string NativeSystem::computerName() const {
  char name[256] = {};
  // At most size - 1 bytes are written into the zeroed array, so the name always ends in a zero.
  if (gethostname(name, sizeof name - 1) != 0) return {};
  return std::string(name).substr(0, kComputerNameLimit);
}

LocalDateTime NativeSystem::localDateTime() const {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // std::tm counts years from 1900 and months from 0, so tm_mon 0 becomes month 1.
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
          local.tm_hour,        local.tm_min,     local.tm_sec};
}

void NativeSystem::shellOpen(const std::string& path) {
  // An executable file is started directly, and any other file is handed to xdg-open. Folders and
  // missing paths are left alone.
  if (::access(path.c_str(), X_OK) == 0 && fileExists(path))
    startDetached({path});
  else if (fileExists(path))
    startDetached({"xdg-open", path});
}

void NativeSystem::sleepMilliseconds(int milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace tervane
