// The open archive's items as a host reads them, and the checks a host
// may run on them, without the directory's own record types.
#include "archive/item_view.h"

#include "archive/component_hosts.h"
#include "archive/extraction/overwrite_rules.h"
#include "archive/format/dir_manager.h"
#include "archive/format/item_overlap.h"
#include "archive/os/file_attributes.h"
#include "archive/os/files.h"
#include "archive/selection/item_filter.h"

namespace za {

int32_t ItemCount(const TZABaseArchiver& archive) {
  return archive.DirManager ? archive.DirManager->Items().Count() : 0;
}

TZAItemView ItemViewAt(const TZABaseArchiver& archive, int32_t index) {
  const TDirItem& item = archive.DirManager->Items().ItemAt(index);
  TZAItemView view;
  view.Name = item.Name.Str();
  view.Path = NativePath(view.Name);
  view.Selected = item.Selected;
  view.IsFolder = item.IsFolder();
  view.UnpackedSize = item.UnpackedSize();
  view.HeaderOffset = item.HeaderOffset();
  view.ExternalAttributes = item.ExternalAttributes;
  view.UnixPermissions = UnixPermissionsOf(item.VersionMadeBy, item.ExternalAttributes);
  return view;
}

void SetItemSelected(TZABaseArchiver& archive, int32_t index, bool selected) {
  archive.DirManager->Items().ItemAt(index).Selected = selected;
}

bool DirectoryRebuilt(const TZABaseArchiver& archive) {
  return archive.DirManager && archive.DirManager->DirectoryRebuilt;
}

std::optional<std::pair<int32_t, int32_t>> OverlappingItems(const TZABaseArchiver& archive) {
  if (!archive.DirManager || !archive.ArchiveStream) return std::nullopt;
  const auto overlap = FindOverlappingItems(archive.DirManager->Items(), *archive.ArchiveStream);
  if (!overlap) return std::nullopt;
  return std::make_pair(overlap->first, overlap->second);
}

bool MayReplaceExistingFile(TZABaseArchiver& archive, int32_t index, std::u16string& target) {
  const TDirItem& item = archive.DirManager->Items().ItemAt(index);
  TComponentExtractionHost host(archive);
  return MayReplaceExistingFile(host, item, WithBackslashes(item.Name), target);
}

}  // namespace za
