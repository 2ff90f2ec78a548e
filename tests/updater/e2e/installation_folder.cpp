#include "tests/updater/e2e/installation_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace tervane::test {

namespace fs = std::filesystem;

void writeFile(const fs::path& path, const std::string& text, unsigned mode) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
  fs::permissions(path, static_cast<fs::perms>(mode));
}

void writeStandIn(const fs::path& path, const std::string& release) {
  writeFile(path,
            "#!/bin/sh\necho \"" + release + " started\" >> \"$(dirname \"$0\")/avvii.log\"\n",
            0755);
}

void PrintTo(const FileState& state, std::ostream* out) {
  *out << "{" << state.contents.size() << " bytes, mtime " << state.modified << ", mode 0"
       << std::oct << state.mode << std::dec << "}";
}

FolderState stateOf(const fs::path& folder, const std::set<std::string>& skipped) {
  FolderState state;
  for (auto it = fs::recursive_directory_iterator(folder); it != fs::end(it); ++it) {
    const std::string name = fs::relative(it->path(), folder).string();
    if (skipped.count(name) > 0) {
      if (it->is_directory()) it.disable_recursion_pending();
      continue;
    }
    if (!it->is_regular_file()) continue;
#ifdef _WIN32
    struct _stat64 s;
    ::_wstat64(it->path().c_str(), &s);
#else
    struct stat s;
    ::stat(it->path().c_str(), &s);
#endif
    state[name] = {ReadFileText(it->path()), static_cast<long long>(s.st_mtime),
                   s.st_mode & 07777u};
  }
  return state;
}

void runIn(const fs::path& folder, const std::string& command) {
  const std::string line = "cd '" + folder.string() + "' && " + command + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(line.c_str()), 0) << command;
}

}  // namespace tervane::test
