#include <sys/stat.h>

#include "tools/zipread/file_system.h"

namespace zipread {

PathKind KindOfPath(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return PathKind::Missing;
  if (S_ISLNK(st.st_mode)) {
    struct stat target;
    return ::stat(path.c_str(), &target) == 0 && S_ISDIR(target.st_mode) ? PathKind::LinkToFolder
                                                                         : PathKind::LinkToOther;
  }
  return S_ISDIR(st.st_mode) ? PathKind::Folder : PathKind::File;
}

std::FILE* OpenToRead(const std::string& path) { return std::fopen(path.c_str(), "rb"); }

}  // namespace zipread
