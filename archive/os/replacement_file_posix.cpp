#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "archive/errors.h"
#include "archive/os/file_attributes.h"
#include "archive/os/files.h"
#include "archive/os/unicode.h"
#include "archive/replacement_file.h"

namespace za {
namespace {

constexpr int kNameAttempts = 100;

// An unnamed file is given its name through its entry in /proc, which needs
// no privilege (linking the descriptor itself does); without /proc no file
// is made unnamed.
bool UnnamedFilesUsable() {
  static const bool usable = ::access("/proc/self/fd", X_OK) == 0;
  return usable;
}

std::string ProcPathOf(int fd) {
  char path[40];
  std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
  return path;
}

// Errors by which a file system says it makes no unnamed files.
bool RefusesUnnamedFiles(int error) {
  return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

}  // namespace

// Made with its final permission bits, the file of an item needs no fchmod
// afterwards: the system narrows them by the umask as it would for any file.
std::unique_ptr<TReplacementFile> TReplacementFile::Create(const std::string& target,
                                                           TTarget targetState, int permissions) {
  const int mode = permissions >= 0 ? permissions : kNewFilePermissions;
  std::unique_ptr<TReplacementFile> file;
  if (UnnamedFilesUsable()) {
    errno = 0;
    file = CreateUnnamed(target, mode);
    if (!file && !RefusesUnnamedFiles(errno)) return nullptr;
  }
  if (!file) file = CreateNamed(target, mode);
  if (!file) return nullptr;
  file->targetState_ = targetState;
  file->createdPermissions_ = mode;
  return file;
}

std::unique_ptr<TReplacementFile> TReplacementFile::CreateUnnamed(const std::string& target,
                                                                  int permissions) {
  const std::string folder = FolderOf(target);
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC,
                        static_cast<mode_t>(permissions));
  if (fd < 0) return nullptr;
  std::unique_ptr<TReplacementFile> file(new TReplacementFile(target, std::string()));
  file->stream_ = std::make_unique<TFileStream>(fd, target);
  return file;
}

std::unique_ptr<TReplacementFile> TReplacementFile::CreateNamed(const std::string& target,
                                                                int permissions) {
  const std::string folder = FolderOf(target);
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const std::string path = folder + TemporaryName();
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC,
                          static_cast<mode_t>(permissions));
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return nullptr;
    }
    std::unique_ptr<TReplacementFile> file(new TReplacementFile(target, path));
    file->stream_ = std::make_unique<TFileStream>(fd, path);
    return file;
  }
  return nullptr;
}

TReplacementFile::~TReplacementFile() {
  if (!committed_) RemoveTemporaryName();
  stream_.reset();
}

// The file is told by its device and inode, as its name may have been taken
// over; neither call follows a link.
void TReplacementFile::RemoveTemporaryName() {
  struct stat own, named;
  if (temporaryPath_.empty() || !stream_ || ::fstat(stream_->Handle(), &own) != 0 ||
      ::lstat(temporaryPath_.c_str(), &named) != 0)
    return;
  if (own.st_dev == named.st_dev && own.st_ino == named.st_ino) ::unlink(temporaryPath_.c_str());
}

bool TReplacementFile::Flush() { return ::fsync(stream_->Handle()) == 0; }

std::string TReplacementFile::FolderOf(const std::string& target) {
  const size_t slash = target.find_last_of('/');
  return slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
}

bool TReplacementFile::VolumeOfFile(uint64_t& volume) const {
  struct stat st;
  if (::fstat(stream_->Handle(), &st) != 0) return false;
  volume = static_cast<uint64_t>(st.st_dev);
  return true;
}

// Links the unnamed file in as the target. An existing target (or a file of
// that name made meanwhile) is removed first: renaming over it would keep
// the name filled throughout, but some file systems (ext4) write the new
// file's data out before such a rename, which costs more than the rest of a
// small file's extraction. A folder in the way is not removed and refuses
// the file. An unknown target is learnt of from the link's EEXIST, which
// saves looking it up first where, as a rule, nothing is.
bool TReplacementFile::LinkUnnamed() {
  const std::string self = ProcPathOf(stream_->Handle());
  for (int attempt = 0; attempt < 2; ++attempt) {
    if ((targetState_ == TTarget::Exists || attempt > 0) && ::unlink(target_.c_str()) != 0 &&
        errno != ENOENT)
      return false;
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target_.c_str(), AT_SYMLINK_FOLLOW) == 0)
      return true;
    if (errno != EEXIST || targetState_ == TTarget::Unknown) return false;
  }
  return false;
}

// The temporary file is renamed over whatever file has the target's name, so
// an unknown target is looked at first (neither call follows a link).
bool TReplacementFile::RenameTemporary() {
  struct stat st;
  if (targetState_ == TTarget::Unknown && ::lstat(target_.c_str(), &st) == 0) {
    errno = EEXIST;
    return false;
  }
  return ::rename(temporaryPath_.c_str(), target_.c_str()) == 0;
}

bool TReplacementFile::Commit() {
  committed_ = temporaryPath_.empty() ? LinkUnnamed() : RenameTemporary();
  const int refusal = errno;
  if (!committed_ && KeptForTheCaller(refusal)) return false;
  if (!committed_) RemoveTemporaryName();
  stream_.reset();
  errno = refusal;
  return committed_;
}

}  // namespace za
