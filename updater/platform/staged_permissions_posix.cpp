// The installed files' permission bits carried to the staged files on POSIX systems, by fchmod.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "archive/item_view.h"
#include "archive/types.h"
#include "updater/platform/file_system.h"
#include "updater/platform/staged_permissions.h"

namespace tervane {
namespace {

constexpr mode_t kPermissionBits = 0777;
constexpr mode_t kWriteBits = 0222;

// The bits the staged file takes from the installed one: its owner may
// write, unless the item is read-only and the archive sets attributes.
void takeBitsOf(const std::string& installed, const std::string& staged, bool readOnly) {
  struct stat installedStatus;
  if (::lstat(installed.c_str(), &installedStatus) != 0 || !S_ISREG(installedStatus.st_mode))
    return;
  const int fd = ::open(staged.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  mode_t mode = (installedStatus.st_mode & kPermissionBits) | S_IWUSR;
  if (readOnly) mode &= ~kWriteBits;
  (void)::fchmod(fd, mode);
  ::close(fd);
}

}  // namespace

void carryOverPermissions(const za::TZABaseArchiver& archive, const std::string& installation,
                          const std::string& staging) {
  for (int32_t i = 0; i < za::ItemCount(archive); ++i) {
    const za::TZAItemView item = za::ItemViewAt(archive, i);
    if (!item.Selected || item.IsFolder || item.UnixPermissions != -1) continue;
    const std::string installed = installation + item.Path;
    if (entryKindAt(installed) != EntryKind::File) continue;
    const bool readOnly =
        archive.Options.SetAttributes && (item.ExternalAttributes & za::faReadOnly) != 0;
    takeBitsOf(installed, staging + item.Path, readOnly);
  }
}

}  // namespace tervane
