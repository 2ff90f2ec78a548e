#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <ostream>
#include <set>
#include <string>

#include "tests/support/temp_dir.h"

namespace tervane::test {

using za::test::ReadFileText;

// What a folder holds, file by file: contents, modification time and
// permission bits; for "left exactly as it was".
struct FileState {
  std::string contents;
  long long modified = 0;
  unsigned mode = 0;
  bool operator==(const FileState&) const = default;
};
void PrintTo(const FileState& state, std::ostream* out);
using FolderState = std::map<std::string, FileState>;

// Every file below `folder` except those under the folders or with the
// names in `skipped` (relative paths).
FolderState stateOf(const std::filesystem::path& folder, const std::set<std::string>& skipped = {});

void writeFile(const std::filesystem::path& path, const std::string& text, unsigned mode = 0644);

// A stand-in for Tervane: a script that appends "<release> started" to
// "avvii.log" beside itself each time it is started.
void writeStandIn(const std::filesystem::path& path, const std::string& release);

// Runs `command` in `folder` with the shell; fails the test on a non-zero
// exit status.
void runIn(const std::filesystem::path& folder, const std::string& command);

}  // namespace tervane::test
