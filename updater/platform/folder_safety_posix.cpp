// Folder safety on POSIX systems: the owner and mode bits of each folder on the way from / down.
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "updater/common/texts.h"
#include "updater/platform/folder_safety.h"

namespace tervane {
namespace {

std::string octal(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

bool trustedOwner(uid_t owner) { return owner == 0 || owner == ::geteuid(); }

// What is wrong with the entry `path` as one of the chain; empty when
// nothing. `above`: a folder above the one checked, where sticky is fine.
std::string entryProblem(const std::string& path, bool above) {
  struct stat s;
  if (::lstat(path.c_str(), &s) != 0)
    return path + texts::kCannotExamine + std::strerror(errno) + ")";
  if (!trustedOwner(s.st_uid)) return path + texts::kOwnedByOther + std::to_string(s.st_uid) + ")";
  if (S_ISLNK(s.st_mode)) return {};
  const bool others = (s.st_mode & (S_IWGRP | S_IWOTH)) != 0;
  if (others && !(above && S_ISDIR(s.st_mode) && (s.st_mode & S_ISVTX)))
    return path + texts::kWritableByOthers + octal(s.st_mode) + ")";
  return {};
}

// Checks `path` and every folder above it, from the root down, as written
// (links on the way included, which are the owner's to change) and as
// resolved.
Status chainProblem(const std::string& path) {
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) == nullptr)
    return refused(path + texts::kCannotExamine + std::strerror(errno) + ")");
  for (const std::string& whole : {path, std::string(resolved)}) {
    if (whole.empty() || whole[0] != '/') continue;
    std::string chain = whole;
    while (chain.size() > 1 && chain.back() == '/') chain.pop_back();
    std::vector<std::string> prefixes{"/"};
    for (size_t at = 1; at <= chain.size() && chain != "/"; ++at)
      if (at == chain.size() || chain[at] == '/') prefixes.push_back(chain.substr(0, at));
    for (size_t i = 0; i < prefixes.size(); ++i) {
      std::string problem = entryProblem(prefixes[i], i + 1 < prefixes.size());
      if (!problem.empty()) return refused(std::move(problem));
    }
  }
  return {};
}

}  // namespace

// Root of a user namespace that an ordinary user made (as some test
// harnesses and containers do) has no more rights than that user: only the
// root of the whole system counts, whose user map is the identity.
bool runsWithMoreRights() {
  if (::geteuid() != 0) return false;
  std::ifstream map("/proc/self/uid_map");
  unsigned long inside = 1, outside = 1, count = 0;
  if (!(map >> inside >> outside >> count)) return true;
  return inside == 0 && outside == 0 && count == 4294967295UL;
}

Status folderWritableByOthers(const std::string& folder) { return chainProblem(folder); }

Status fileWritableByOthers(const std::string& file) {
  struct stat s;
  if (::lstat(file.c_str(), &s) != 0 && errno == ENOENT) return {};
  return chainProblem(file);
}

}  // namespace tervane
