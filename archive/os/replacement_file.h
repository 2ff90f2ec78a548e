#pragma once

#include <memory>
#include <string>

#include "archive/stream.h"

namespace za {

// A new file that takes the place of a target only when it is complete: it
// is written as a temporary file in the target's folder, and Commit renames
// it over the target in one step. Until then an existing target is
// untouched; a replacement never committed is removed with the object.
class TReplacementFile {
 public:
  // Creates the empty temporary file, with the mode a new file gets (0666
  // less the umask). Null when the folder does not take a new file.
  static std::unique_ptr<TReplacementFile> Create(const std::string& target);
  ~TReplacementFile();
  TReplacementFile(const TReplacementFile&) = delete;
  TReplacementFile& operator=(const TReplacementFile&) = delete;

  // True for the file name (without its folder) of a temporary file, such as
  // an extraction that was killed leaves beside its target.
  static bool IsTemporaryName(const std::string& fileName);

  TFileStream& Stream() { return *stream_; }
  const std::string& TemporaryPath() const { return temporaryPath_; }

  // Flushes the file's buffers to its device. False when refused.
  bool Flush();
  // True when the file lies on a removable drive. The answer is kept per
  // device, as asking the system costs more than writing a small file.
  bool OnRemovableDrive() const;

  // Closes the file and renames it over the target. False when the rename is
  // refused; the temporary file is then removed as well.
  bool Commit();

 private:
  TReplacementFile(std::string target, std::string temporaryPath);

  std::string target_;
  std::string temporaryPath_;
  std::unique_ptr<TFileStream> stream_;
  bool committed_ = false;
};

}  // namespace za
