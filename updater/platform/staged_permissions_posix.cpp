#include <fcntl.h>
#include <unistd.h>

#include "archive/format/dir_manager.h"
#include "archive/os/file_attributes.h"
#include "archive/os/files.h"
#include "archive/os/folders.h"
#include "archive/selection/item_filter.h"
#include "archive/types.h"
#include "updater/platform/staged_permissions.h"

namespace tervane {

void carryOverPermissions(const InstallationArchive& za, const std::string& installation,
                          const std::string& staging) {
  const za::TZADirArray& items = za.DirManager->Items();
  for (int32_t i = 0; i < items.Count(); ++i) {
    const za::TDirItem& item = items.ItemAt(i);
    if (!item.Selected || item.IsFolder() ||
        za::UnixPermissionsOf(item.VersionMadeBy, item.ExternalAttributes) != -1)
      continue;
    const std::string place = za::NativePath(za::WithBackslashes(item.Name));
    const std::string installed = installation + place;
    if (za::EntryKindAt(installed) != za::TEntryKind::FileEntry) continue;
    const std::string staged = staging + place;
    const int fd = ::open(staged.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    if (za::CarryOverPermissions(fd, installed) && za.Options.SetAttributes)
      za::ApplyAttributes(fd, item.ExternalAttributes, -1);
    ::close(fd);
  }
}

}  // namespace tervane
