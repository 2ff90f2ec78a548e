#pragma once

#include <string>

namespace za {

// An open folder below an extraction's target folder, reached one component
// at a time from the target without following a symbolic link, so that
// nothing is ever created through a link planted inside the target.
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

  bool IsOpen() const { return fd_ >= 0; }
  // A path naming the opened folder itself, whatever happens to the names
  // above it; ends with "/".
  const std::string& Path() const { return path_; }

 private:
  explicit TFolderBelow(int fd);
  int fd_ = -1;
  std::string path_;
};

}  // namespace za
