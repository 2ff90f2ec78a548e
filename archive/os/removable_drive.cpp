#include "archive/os/removable_drive.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <fstream>

namespace za {
namespace {

bool ReadsOne(const std::string& flagFile) {
  std::ifstream in(flagFile);
  char flag = 0;
  return in >> flag && flag == '1';
}

}  // namespace

bool IsOnRemovableDrive(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return false;
  const std::string device = "/sys/dev/block/" + std::to_string(major(st.st_dev)) + ":" +
                             std::to_string(minor(st.st_dev));
  // A partition has no flag of its own; its disk is the parent folder.
  return ReadsOne(device + "/removable") || ReadsOne(device + "/../removable");
}

bool FlushFileBuffers(int fd) { return ::fsync(fd) == 0; }

}  // namespace za
