#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "updater/common/result.h"

namespace tervane {

// A file held open for reading. As long as it lives, path() names the very
// file that was opened, whatever happens to its name: on Linux the
// descriptor's own name under /proc; on Windows the file's name, which
// nobody may write, rename or remove while the file is held.
class HeldFile {
 public:
  // Opens the regular file at `path`, never through a link; Failed, with
  // why, when it cannot.
  static Result<std::unique_ptr<HeldFile>> open(const std::string& path);
  ~HeldFile();
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;

  const std::string& path() const { return path_; }
  int64_t size() const { return size_; }
  // Reads up to `size` bytes from `offset`: the count read, 0 at the end,
  // -1 on failure.
  int64_t readAt(int64_t offset, unsigned char* buffer, size_t size) const;

 private:
  HeldFile(intptr_t handle, std::string path, int64_t size)
      : handle_(handle), path_(std::move(path)), size_(size) {}

  intptr_t handle_;  // the descriptor, or the Win32 handle
  std::string path_;
  int64_t size_;
};

}  // namespace tervane
