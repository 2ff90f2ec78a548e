#pragma once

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
