// The download folder on Windows: made and used by its path, a reparse point refused.
#include <windows.h>

#include "updater/common/texts.h"
#include "updater/platform/download_folder.h"
#include "updater/platform/file_system.h"
#include "updater/platform/wide_text.h"
#include "updater/swap/swap_layout.h"

// On Windows the folder is made and used by its path: a folder that is a
// link (a reparse point) is refused, never followed. Its access list is
// the one it inherits from the installation folder.
namespace tervane {

DownloadFolder::~DownloadFolder() = default;

Result<std::unique_ptr<DownloadFolder>> DownloadFolder::openOwn(const std::string& installation) {
  const std::string path = installation + kDownloadFolder;
  const EntryKind kind = entryKindAt(path);
  if (kind == EntryKind::Folder)
    return std::unique_ptr<DownloadFolder>(new DownloadFolder(0, path));
  if (kind != EntryKind::None) return refused(texts::kDownloadNotOwn);
  return std::unique_ptr<DownloadFolder>();
}

Result<std::unique_ptr<DownloadFolder>> DownloadFolder::prepare(const std::string& installation,
                                                                bool& setAside) {
  setAside = false;
  const std::string path = installation + kDownloadFolder;
  if (entryKindAt(path) == EntryKind::None) CreateDirectoryW(widePath(path).c_str(), nullptr);
  Result<std::unique_ptr<DownloadFolder>> folder = openOwn(installation);
  if (folder && !folder.value()) return failed(texts::kCannotMakeDownload);
  return folder;
}

bool ownedByRunningUser(const std::string&) { return true; }

}  // namespace tervane
