#include "updater/core/leftover_temporaries.h"

#include <filesystem>
#include <system_error>

#include "archive/os/replacement_file.h"

namespace tervane {

namespace fs = std::filesystem;

void removeLeftoverTemporaries(const std::string& baseFolder,
                               const std::set<std::string>& installed) {
  std::set<fs::path> folders;
  for (const std::string& name : installed)
    folders.insert((fs::path(baseFolder) / name).parent_path());
  for (const fs::path& folder : folders) {
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
      if (it->symlink_status(error).type() == fs::file_type::regular &&
          za::TReplacementFile::IsTemporaryName(it->path().filename().string()))
        fs::remove(it->path(), error);
    }
  }
}

}  // namespace tervane
