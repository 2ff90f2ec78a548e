#pragma once

#include <string>
#include <vector>

#include "archive/os/native_file.h"

namespace za {

// An open folder below an extraction's target folder, reached one component
// at a time from the target without following a symbolic link (or, on
// Windows, a junction), so that nothing is ever created through a link
// planted inside the target. On Windows every component stays open, and so
// cannot be renamed or replaced, for as long as the object lives.
class TFolderBelow {
 public:
  TFolderBelow() = default;
  ~TFolderBelow();
  TFolderBelow(TFolderBelow&& other) noexcept;
  TFolderBelow& operator=(TFolderBelow&& other) noexcept;
  TFolderBelow(const TFolderBelow&) = delete;
  TFolderBelow& operator=(const TFolderBelow&) = delete;

  // Opens `relative` ("/" separated, no ".." component) below `target`
  // (native), making each missing folder (0777 less the umask). On failure
  // the result is not open and `refusal` says which component was a link,
  // not a folder, or could not be made.
  static TFolderBelow Open(const std::string& target, const std::string& relative,
                           std::string& refusal);

  bool IsOpen() const { return !held_.empty(); }
  // A path naming the opened folder itself, whatever happens to the names
  // above it (on Windows, its full path: the names cannot change while they
  // are held); ends with "/".
  const std::string& Path() const { return path_; }

 private:
  TFolderBelow(std::vector<TNativeFile> held, std::string path);
  void Close();

  std::vector<TNativeFile> held_;  // the folder last; on POSIX systems only it
  std::string path_;
};

}  // namespace za
