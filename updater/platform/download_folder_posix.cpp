// The download folder on POSIX systems: held by descriptor, mode 0700, a foreign one set aside.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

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

// What one look at "download" answers, besides a Problem that ends the
// tries: the folder opened, or kLookAgain when another process changed
// "download" meanwhile.
constexpr int kLookAgain = -1;
constexpr int kLooks = 3;

// A folder name beside "download" that nobody can foresee, so that nobody
// can take it first and keep a folder from being set aside.
std::string unforeseeableName() {
  std::random_device random;
  char digits[17];
  std::snprintf(digits, sizeof digits, "%08x%08x", static_cast<unsigned>(random()),
                static_cast<unsigned>(random()));
  return std::string(".") + kDownloadFolder + ".nuova-" + digits;
}

// Makes a new folder of the user's own, with access for the user alone, at
// a free name in `installation`: its name. A name that is taken is never
// used: another is tried.
Result<std::string> makeFreshFolder(int installation) {
  constexpr int kNames = 8;
  for (int tried = 0; tried < kNames; ++tried) {
    std::string name = unforeseeableName();
    if (::mkdirat(installation, name.c_str(), kOwnMode) == 0) return name;
    if (errno != EEXIST) break;
  }
  return failed(failure(texts::kCannotMakeDownload));
}

// Makes a new own folder at a free temporary name beside "download" and
// exchanges the two in one step; then moves what was at "download" into
// the new folder, only when it is what `examined` found there: something
// else (another updater's own folder, made meanwhile) is put back at once.
Result<int> replaceForeign(int installation, const struct stat& examined) {
  const Result<std::string> made = makeFreshFolder(installation);
  if (!made) return made.problem();
  const char* fresh = made->c_str();
  const int fd = ::openat(installation, fresh, kFolderFlags);
  if (fd < 0 || ::fchmod(fd, kOwnMode) != 0 ||
      ::renameat2(installation, fresh, installation, kDownloadFolder, RENAME_EXCHANGE) != 0) {
    const bool gone = errno == ENOENT && fd >= 0;
    const std::string problem = failure(texts::kCannotSetAsideDownload);
    if (fd >= 0) ::close(fd);
    ::unlinkat(installation, fresh, AT_REMOVEDIR);
    if (gone) return kLookAgain;
    return failed(problem);
  }
  struct stat moved;
  if (::fstatat(installation, fresh, &moved, AT_SYMLINK_NOFOLLOW) != 0 ||
      moved.st_dev != examined.st_dev || moved.st_ino != examined.st_ino) {
    if (::renameat2(installation, fresh, installation, kDownloadFolder, RENAME_EXCHANGE) == 0)
      ::unlinkat(installation, fresh, AT_REMOVEDIR);
    ::close(fd);
    return kLookAgain;
  }
  // The new folder is empty: the first set-aside name is free. Should the
  // move fail, what was replaced keeps the temporary name.
  ::renameat2(installation, fresh, fd, (kSetAsideName + std::string("1")).c_str(),
              RENAME_NOREPLACE);
  return fd;
}

// Sets aside what `fd` (or, when it could not be opened, the name
// "download") is. What was examined is what is set aside, never what took
// its name since: another updater's own folder is put back and found again.
Result<int> setAsideForeign(int installation, int fd, bool& setAside) {
  struct stat examined;
  const bool known =
      fd >= 0 ? ::fstat(fd, &examined) == 0
              : ::fstatat(installation, kDownloadFolder, &examined, AT_SYMLINK_NOFOLLOW) == 0;
  const bool gone = !known && errno == ENOENT;
  const std::string problem = known ? std::string() : failure(texts::kCannotSetAsideDownload);
  if (fd >= 0) ::close(fd);
  if (!known) return gone ? Result<int>(kLookAgain) : Result<int>(failed(problem));
  Result<int> replaced = replaceForeign(installation, examined);
  setAside = replaced && replaced.value() >= 0;
  return replaced;
}

// One look at "download" in `installation`, making it or setting it aside
// as what is found there asks.
Result<int> lookOnce(int installation, bool& setAside) {
  const int fd = ::openat(installation, kDownloadFolder, kFolderFlags);
  switch (examine(fd)) {
    case Found::Own:
      return fd;
    case Found::OwnToNarrow:
      if (::fchmod(fd, kOwnMode) == 0) return fd;
      break;
    case Found::Missing:
      if (::mkdirat(installation, kDownloadFolder, kOwnMode) == 0 || errno == EEXIST)
        return kLookAgain;
      return failed(failure(texts::kCannotMakeDownload));
    case Found::Foreign:
      return setAsideForeign(installation, fd, setAside);
    case Found::Unusable:
      break;
  }
  const Problem problem = failed(failure(texts::kCannotMakeDownload));
  ::close(fd);
  return problem;
}

}  // namespace

DownloadFolder::~DownloadFolder() { ::close(static_cast<int>(handle_)); }

Result<std::unique_ptr<DownloadFolder>> DownloadFolder::openOwn(const std::string& installation) {
  const int fd = ::open((installation + kDownloadFolder).c_str(), kFolderFlags);
  const Found found = examine(fd);
  if (found == Found::Own || found == Found::OwnToNarrow)
    return std::unique_ptr<DownloadFolder>(new DownloadFolder(fd, pathOf(fd)));
  if (fd >= 0) ::close(fd);
  if (found != Found::Missing) return refused(texts::kDownloadNotOwn);
  return std::unique_ptr<DownloadFolder>();
}

Result<std::unique_ptr<DownloadFolder>> DownloadFolder::prepare(const std::string& installation,
                                                                bool& setAside) {
  setAside = false;
  // The installation folder itself is the administrator's choice.
  const int folder = ::open(installation.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return failed(failure(texts::kCannotMakeDownload));
  // Another process may make or change "download" meanwhile: a few looks.
  Result<int> opened = kLookAgain;
  for (int look = 0; look < kLooks && opened && opened.value() == kLookAgain; ++look)
    opened = lookOnce(folder, setAside);
  ::close(folder);
  if (!opened) return opened.problem();
  if (opened.value() == kLookAgain) return failed(texts::kCannotMakeDownload);
  const int fd = opened.value();
  return std::unique_ptr<DownloadFolder>(new DownloadFolder(fd, pathOf(fd)));
}

bool ownedByRunningUser(const std::string& path) {
  struct stat s;
  return ::lstat(path.c_str(), &s) == 0 && s.st_uid == ::geteuid();
}

}  // namespace tervane
