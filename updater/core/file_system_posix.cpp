#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "updater/core/file_system.h"

namespace tervane {

EntryKind entryKindAt(const std::string& path) {
  struct stat s;
  if (::lstat(path.c_str(), &s) != 0) return errno == ENOENT ? EntryKind::None : EntryKind::Other;
  if (S_ISDIR(s.st_mode)) return EntryKind::Folder;
  if (S_ISREG(s.st_mode)) return EntryKind::File;
  if (S_ISLNK(s.st_mode)) return EntryKind::Link;
  return EntryKind::Other;
}

bool renameToFree(const std::string& from, const std::string& to) {
  return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0;
}

bool renameReplacing(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0;
}

bool removeFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

bool removeEmptyFolder(const std::string& path) { return ::rmdir(path.c_str()) == 0; }

// The C++ library's removal looks at each entry without following links.
bool removeTree(const std::string& path) {
  std::error_code error;
  std::filesystem::remove_all(path, error);
  return !error && entryKindAt(path) == EntryKind::None;
}

bool makeFolderLike(const std::string& path, const std::string& model) {
  struct stat s;
  return ::stat(model.c_str(), &s) == 0 && ::mkdir(path.c_str(), s.st_mode & 07777) == 0;
}

bool onSameFileSystem(const std::string& first, const std::string& second) {
  struct stat a, b;
  return ::stat(first.c_str(), &a) == 0 && ::stat(second.c_str(), &b) == 0 && a.st_dev == b.st_dev;
}

std::string lastFileError() { return std::strerror(errno); }

void endProcessAbruptly() {
  ::raise(SIGKILL);
  std::_Exit(128 + SIGKILL);
}

}  // namespace tervane
