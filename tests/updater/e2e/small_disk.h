#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tervane::test {

// A small tmpfs over a folder for the life of one child process. The child
// runs in a mount namespace of its own (as root, or unprivileged through a
// user namespace), so the mount goes with it whatever becomes of the test.
class SmallDisk {
 public:
  // Why this machine cannot give a test a mount; empty when it can.
  static std::string unavailable();

  // The command prefix that runs a program with a tmpfs of `size` (e.g.
  // "6m") over `folder`, filled first with what `folder` held, and copies
  // the tmpfs's contents into `result` (times and modes kept) once the
  // program has ended. The program and its arguments follow the prefix.
  static std::vector<std::string> wrapper(const std::filesystem::path& folder,
                                          const std::string& size,
                                          const std::filesystem::path& result);
};

}  // namespace tervane::test
