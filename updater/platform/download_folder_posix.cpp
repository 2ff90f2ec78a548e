#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "updater/common/texts.h"
#include "updater/platform/download_folder.h"
#include "updater/swap/swap_layout.h"

namespace tervane {
namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
constexpr mode_t kOwnMode = 0700;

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

enum class Replaced { Done, Changed, Failed };

// Makes a new own folder at a free temporary name beside "download" and
// exchanges the two in one step; then moves what was at "download" into
// the new folder, only when it is what `examined` found there: something
// else (another updater's own folder, made meanwhile) is put back at once.
Replaced replaceForeign(int installation, const struct stat& examined, int& fd,
                        std::string& problem) {
  const std::string fresh =
      std::string(".") + kDownloadFolder + ".nuova-" + std::to_string(::getpid());
  ::unlinkat(installation, fresh.c_str(), AT_REMOVEDIR);
  if (::mkdirat(installation, fresh.c_str(), kOwnMode) != 0) {
    problem = failure(texts::kCannotMakeDownload);
    return Replaced::Failed;
  }
  fd = ::openat(installation, fresh.c_str(), kFolderFlags);
  if (fd < 0 || ::fchmod(fd, kOwnMode) != 0 ||
      ::renameat2(installation, fresh.c_str(), installation, kDownloadFolder, RENAME_EXCHANGE) !=
          0) {
    const bool gone = errno == ENOENT && fd >= 0;
    if (!gone) problem = failure(texts::kCannotSetAsideDownload);
    if (fd >= 0) ::close(fd);
    fd = -1;
    ::unlinkat(installation, fresh.c_str(), AT_REMOVEDIR);
    return gone ? Replaced::Changed : Replaced::Failed;
  }
  struct stat moved;
  if (::fstatat(installation, fresh.c_str(), &moved, AT_SYMLINK_NOFOLLOW) != 0 ||
      moved.st_dev != examined.st_dev || moved.st_ino != examined.st_ino) {
    if (::renameat2(installation, fresh.c_str(), installation, kDownloadFolder, RENAME_EXCHANGE) ==
        0)
      ::unlinkat(installation, fresh.c_str(), AT_REMOVEDIR);
    ::close(fd);
    fd = -1;
    return Replaced::Changed;
  }
  // The new folder is empty: the first set-aside name is free. Should the
  // move fail, what was replaced keeps the temporary name.
  ::renameat2(installation, fresh.c_str(), fd, (kSetAsideName + std::string("1")).c_str(),
              RENAME_NOREPLACE);
  return Replaced::Done;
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
      case Found::Foreign: {
        // What was examined is what is set aside, never what took its name
        // since: another updater's own folder is put back and found again.
        struct stat examined;
        const bool known =
            fd >= 0 ? ::fstat(fd, &examined) == 0
                    : ::fstatat(folder, kDownloadFolder, &examined, AT_SYMLINK_NOFOLLOW) == 0;
        const bool gone = !known && errno == ENOENT;
        if (fd >= 0) ::close(fd);
        fd = -1;
        if (!known) {
          if (!gone) {
            problem = failure(texts::kCannotSetAsideDownload);
            attempt = 3;
          }
          break;
        }
        const Replaced replaced = replaceForeign(folder, examined, fd, problem);
        setAside = replaced == Replaced::Done;
        if (replaced == Replaced::Failed) attempt = 3;
        break;
      }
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
