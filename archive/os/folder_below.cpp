#include "archive/os/folder_below.h"

#include <utility>

namespace za {

TFolderBelow::TFolderBelow(std::vector<TNativeFile> held, std::string path)
    : held_(std::move(held)), path_(std::move(path)) {}

TFolderBelow::~TFolderBelow() { Close(); }

TFolderBelow::TFolderBelow(TFolderBelow&& other) noexcept
    : held_(std::exchange(other.held_, {})), path_(std::move(other.path_)) {}

TFolderBelow& TFolderBelow::operator=(TFolderBelow&& other) noexcept {
  if (this != &other) {
    Close();
    held_ = std::exchange(other.held_, {});
    path_ = std::move(other.path_);
  }
  return *this;
}

void TFolderBelow::Close() {
  for (const TNativeFile file : held_) CloseNativeFile(file);
  held_.clear();
}

}  // namespace za
