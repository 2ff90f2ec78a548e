// The running processes of POSIX systems, read from /proc, and their ending.
#include <dirent.h>
#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <vector>

#include "updater/common/texts.h"
#include "updater/platform/process_list.h"

namespace tervane {
namespace {

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

// The first NUL-terminated field of /proc/<pid>/cmdline.
std::string ProgramOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
  std::string argv0;
  std::getline(in, argv0, '\0');
  const size_t slash = argv0.find_last_of("/\\");
  return slash == std::string::npos ? argv0 : argv0.substr(slash + 1);
}

// The real user id from /proc/<pid>/status; false when it cannot be read.
bool RealUidOf(pid_t pid, uid_t& uid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("Uid:", 0) != 0) continue;
    char* end = nullptr;
    const unsigned long value = std::strtoul(line.c_str() + 4, &end, 10);
    if (end == line.c_str() + 4) return false;
    uid = static_cast<uid_t>(value);
    return true;
  }
  return false;
}

// The user's name, which an administrator can act on; the number when the
// system has no name for it.
std::string OwnerNamed(uid_t uid) {
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_name && *found->pw_name)
    return texts::kProcessUser + std::string(found->pw_name);
  return "uid " + std::to_string(uid);
}

}  // namespace

std::vector<ProcessEntry> ListProcesses() {
  std::vector<ProcessEntry> processes;
  std::map<uid_t, std::string> owners;  // each user looked up once
  std::unique_ptr<DIR, DirCloser> proc(opendir("/proc"));
  if (!proc) return processes;
  while (const dirent* entry = readdir(proc.get())) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    if (end == entry->d_name || *end != '\0' || pid <= 0 || pid == ::getpid()) continue;
    std::string image = ProgramOf(static_cast<pid_t>(pid));
    uid_t uid = 0;
    if (image.empty() || !RealUidOf(static_cast<pid_t>(pid), uid)) continue;
    auto owner = owners.find(uid);
    if (owner == owners.end()) owner = owners.emplace(uid, OwnerNamed(uid)).first;
    processes.push_back(
        {static_cast<ProcessId>(pid), std::move(image), uid == ::getuid(), owner->second});
  }
  return processes;
}

void EndListedProcess(const ProcessEntry& process, const std::string&) {
  ::kill(static_cast<pid_t>(process.id), SIGKILL);
}

}  // namespace tervane
