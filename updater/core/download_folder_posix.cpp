#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "updater/core/download_folder.h"
#include "updater/core/release_swap.h"
#include "updater/core/texts.h"

namespace tervane {
namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
constexpr mode_t kOwnMode = 0700;
constexpr int kMostSetAside = 1000;

enum class Found { Missing, Own, OwnToNarrow, Foreign, Unusable };

// What `fd` (or the failed open's errno) is as a download folder.
Found examine(int fd) {
  if (fd < 0) return errno == ENOENT ? Found::Missing : Found::Foreign;
  struct stat s;
  if (::fstat(fd, &s) != 0) return Found::Unusable;
  if (!S_ISDIR(s.st_mode) || s.st_uid != ::geteuid()) return Found::Foreign;
  if ((s.st_mode & 07777) == kOwnMode) return Found::Own;
  // Nobody else could have put anything in it.
  return (s.st_mode & (S_IWGRP | S_IWOTH | S_ISVTX)) == 0 ? Found::OwnToNarrow : Found::Foreign;
}

std::string pathOf(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

std::string failure(const std::string& what) { return what + " (" + std::strerror(errno) + ")"; }

// Makes a new own folder at a free temporary name beside "download", moves
// what is at "download" into it and puts it in its place.
int replaceForeign(int installation, std::string& problem) {
  const std::string fresh =
      std::string(".") + kDownloadFolder + ".nuova-" + std::to_string(::getpid());
  ::unlinkat(installation, fresh.c_str(), AT_REMOVEDIR);
  if (::mkdirat(installation, fresh.c_str(), kOwnMode) != 0) {
    problem = failure(texts::kCannotMakeDownload);
    return -1;
  }
  const int fd = ::openat(installation, fresh.c_str(), kFolderFlags);
  bool moved = fd >= 0 && ::fchmod(fd, kOwnMode) == 0;
  for (int n = 1; moved && n <= kMostSetAside; ++n) {
    const std::string aside = kSetAsideName + std::to_string(n);
    if (::renameat2(installation, kDownloadFolder, fd, aside.c_str(), RENAME_NOREPLACE) == 0) break;
    moved = errno == EEXIST && n < kMostSetAside;
  }
  if (moved && ::renameat2(installation, fresh.c_str(), installation, kDownloadFolder,
                           RENAME_NOREPLACE) == 0)
    return fd;
  problem = failure(texts::kCannotSetAsideDownload);
  if (fd >= 0) ::close(fd);
  return -1;
}

}  // namespace

DownloadFolder::~DownloadFolder() { ::close(static_cast<int>(handle_)); }

std::unique_ptr<DownloadFolder> DownloadFolder::openOwn(const std::string& installation,
                                                        std::string& problem) {
  problem.clear();
  const int fd = ::open((installation + kDownloadFolder).c_str(), kFolderFlags);
  const Found found = examine(fd);
  if (found == Found::Own || found == Found::OwnToNarrow)
    return std::unique_ptr<DownloadFolder>(new DownloadFolder(fd, pathOf(fd)));
  if (found != Found::Missing) problem = texts::kDownloadNotOwn;
  if (fd >= 0) ::close(fd);
  return nullptr;
}

std::unique_ptr<DownloadFolder> DownloadFolder::prepare(const std::string& installation,
                                                        std::string& problem, bool& setAside) {
  setAside = false;
  // The installation folder itself is the administrator's choice.
  const int folder = ::open(installation.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) {
    problem = failure(texts::kCannotMakeDownload);
    return nullptr;
  }
  int fd = -1;
  // Another process may make or change "download" meanwhile: a few tries.
  for (int attempt = 0; fd < 0 && attempt < 3; ++attempt) {
    fd = ::openat(folder, kDownloadFolder, kFolderFlags);
    switch (examine(fd)) {
      case Found::Own:
        break;
      case Found::OwnToNarrow:
        if (::fchmod(fd, kOwnMode) != 0) {
          problem = failure(texts::kCannotMakeDownload);
          ::close(fd);
          fd = -1;
          attempt = 3;
        }
        break;
      case Found::Missing:
        if (::mkdirat(folder, kDownloadFolder, kOwnMode) != 0 && errno != EEXIST)
          problem = failure(texts::kCannotMakeDownload);
        break;
      case Found::Foreign:
        if (fd >= 0) ::close(fd);
        fd = replaceForeign(folder, problem);
        setAside = fd >= 0;
        attempt = 3;
        break;
      case Found::Unusable:
        problem = failure(texts::kCannotMakeDownload);
        ::close(fd);
        fd = -1;
        attempt = 3;
        break;
    }
  }
  ::close(folder);
  if (fd < 0) {
    if (problem.empty()) problem = texts::kCannotMakeDownload;
    return nullptr;
  }
  problem.clear();
  return std::unique_ptr<DownloadFolder>(new DownloadFolder(fd, pathOf(fd)));
}

bool ownedByRunningUser(const std::string& path) {
  struct stat s;
  return ::lstat(path.c_str(), &s) == 0 && s.st_uid == ::geteuid();
}

}  // namespace tervane
