#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "archive/stream.h"

namespace za {

// A new file that takes the place of a target only when it is complete: the
// target is its old version until then, its new one after, and only in
// between, should the process end there, missing. Never a partial file.
// Until Commit an existing target is untouched; a replacement never
// committed leaves nothing behind, also when the process is killed while
// writing it.
//
// The file is made without a name (O_TMPFILE), so a run that ends early,
// however it ends, leaves no partial file behind. On Commit an existing
// target is removed and the file linked in under its name.
// Where the file system has no unnamed files, the file is a hidden temporary
// file in the target's folder that Commit renames over the target; a
// temporary name is removed only while it names the file it was made for,
// so nothing that took its place, an extracted item included, is removed.
//
// On Windows the file is always a temporary one, made with the hidden
// attribute and moved over the target on Commit (a read-only target is
// replaced too: whether it may be is decided before). It loses the hidden
// attribute then unless its item's attributes were applied through
// ApplyAttributes. An uncommitted file is removed through its handle.
class TReplacementFile {
 public:
  enum class TTarget { Exists, Absent };

  // Creates the empty file, with the mode a new file gets (0666 less the
  // umask). Null when the folder does not take a new file, errno telling why.
  static std::unique_ptr<TReplacementFile> Create(const std::string& target,
                                                  TTarget targetState = TTarget::Exists);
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
  bool ApplyAttributes(uint32_t attributes, int unixPermissions);

  // Closes the file and puts it in the target's place. False when refused,
  // errno telling why; the file is then removed as well.
  bool Commit();

 private:
  TReplacementFile(std::string target, std::string temporaryPath);
  static std::string TemporaryName();
  // The folder part of a target, with its separator; empty for a bare name.
  static std::string FolderOf(const std::string& target);
  // A number naming the file system the file lies on. False when refused.
  bool VolumeOfFile(uint64_t& volume) const;
  static std::unique_ptr<TReplacementFile> CreateNamed(const std::string& target);
  static std::unique_ptr<TReplacementFile> CreateUnnamed(const std::string& target);
  bool LinkUnnamed();
  void RemoveTemporaryName();

  std::string target_;
  std::string temporaryPath_;
  std::unique_ptr<TFileStream> stream_;
  bool targetExists_ = true;  // as the caller found it; decides what Commit tries first
  bool committed_ = false;
  bool attributesApplied_ = false;
};

}  // namespace za
