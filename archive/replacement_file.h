#pragma once

#include <cerrno>
#include <cstdint>
#include <memory>
#include <string>

#include "archive/stream.h"

namespace za {

// A new file that takes the place of a target only when it is complete,
// never partial under the target's name. Until Commit an existing target is
// untouched; a replacement never committed leaves nothing behind.
//
// The file is made without a name (O_TMPFILE), so even a process killed
// while writing it leaves no partial file. On Commit an existing target is
// removed and the file linked in under its name: should the process end
// between the two, the target is missing, never partial. (Renaming over the
// target would keep it to the last instant, but ext4 then writes the new
// file's data out first, which costs more than the rest of a small file's
// extraction.)
// Where the file system has no unnamed files, the file is a hidden temporary
// file in the target's folder that Commit renames over the target; a
// process killed while writing it leaves it. A temporary name is removed
// only while it names the file it was made for, so nothing that took its
// place, an extracted item included, is removed.
//
// On Windows the file is always a temporary one, made with the hidden
// attribute and moved over the target on Commit (a read-only target is
// replaced too: whether it may be is decided before). It loses the hidden
// attribute then unless its item's attributes were applied through
// ApplyAttributes. From its creation until Commit moves it, the file is
// marked to be deleted when its handle closes, so neither an uncommitted
// file nor one of a killed process is left.
class TReplacementFile {
 public:
  // What the caller knows of the target. Exists: Commit removes it first.
  // Absent: Commit links the file in, and replaces a file made meanwhile.
  // Unknown: nobody has looked; Commit puts the file in place only where
  // nothing has the target's name, else fails with EEXIST and keeps the
  // file for the caller to drop, or to commit again after ReplaceTarget.
  enum class TTarget { Exists, Absent, Unknown };

  // Creates the empty file with the permission bits given (those of a new
  // file, kNewFilePermissions, when -1) less the umask; Windows files take
  // none. Null when the folder does not take a new file, errno telling why.
  static std::unique_ptr<TReplacementFile> Create(const std::string& target,
                                                  TTarget targetState = TTarget::Exists,
                                                  int permissions = -1);
  ~TReplacementFile();
  TReplacementFile(const TReplacementFile&) = delete;
  TReplacementFile& operator=(const TReplacementFile&) = delete;

  TFileStream& Stream() { return *stream_; }
  // The temporary file's path; empty while the file has no name.
  const std::string& TemporaryPath() const { return temporaryPath_; }

  // Flushes the file's buffers to its device. False when refused.
  bool Flush();
  // True when the file lies on a removable drive. The answer is kept for the
  // last folder and per device, as asking the system costs more than writing
  // a small file.
  bool OnRemovableDrive() const;

  // Gives the file its item's attributes (see the free ApplyAttributes).
  // A file made with the permission bits they give (CreationPermissionsOf)
  // has them already, and nothing is changed.
  bool ApplyAttributes(uint32_t attributes, int unixPermissions);
  // Gives the file the permission bits of the file it replaces (see
  // CarryOverPermissions).
  bool TakePermissionsOf(const std::string& replacedPath);

  // Closes the file and puts it in the target's place. False when refused,
  // errno telling why; the file is then removed as well, unless the target
  // was Unknown and found there (EEXIST), when it stays open.
  bool Commit();
  // The target found there is to go: the next Commit replaces it.
  void ReplaceTarget() { targetState_ = TTarget::Exists; }

 private:
  TReplacementFile(std::string target, std::string temporaryPath);
  static std::string TemporaryName();
  // The folder part of a target, with its separator; empty for a bare name.
  static std::string FolderOf(const std::string& target);
  // A number naming the file system the file lies on. False when refused.
  bool VolumeOfFile(uint64_t& volume) const;
  static std::unique_ptr<TReplacementFile> CreateNamed(const std::string& target, int permissions);
  static std::unique_ptr<TReplacementFile> CreateUnnamed(const std::string& target,
                                                         int permissions);
  bool LinkUnnamed();
  bool RenameTemporary();
  void RemoveTemporaryName();
  // After a failed Commit: true when the file stays for the caller.
  bool KeptForTheCaller(int refusal) const {
    return refusal == EEXIST && targetState_ == TTarget::Unknown;
  }

  std::string target_;
  std::string temporaryPath_;
  std::unique_ptr<TFileStream> stream_;
  TTarget targetState_ = TTarget::Exists;  // as the caller found it; decides what Commit tries
  bool committed_ = false;
  bool attributesApplied_ = false;
  int createdPermissions_ = -1;  // the bits it was made with; -1 when unknown or changed since
};

}  // namespace za
