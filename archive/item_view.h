#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "archive/archiver.h"

namespace za {

// One item of the component's open archive as a host reads it, without the
// directory's own record types.
struct TZAItemView {
  std::u16string Name;  // as stored: "/" or "\" separated
  std::string Path;     // the same name, native: UTF-8, "/" separated
  bool Selected = false;
  bool IsFolder = false;
  uint64_t UnpackedSize = 0;
  // Where the item's local header starts in the archive file.
  uint64_t HeaderOffset = 0;
  uint32_t ExternalAttributes = 0;  // the fa* bits in the low byte
  // The permission bits the item carries (rwx only), -1 when it has none.
  int UnixPermissions = -1;
};

// The open archive's items, in directory order; none while it is closed.
int32_t ItemCount(const TZABaseArchiver& archive);
// Item index, 0 <= index < ItemCount(archive).
TZAItemView ItemViewAt(const TZABaseArchiver& archive, int32_t index);

// Sets or clears the selection of item index, 0 <= index < ItemCount(archive),
// for the next ProcessSelectedItems.
void SetItemSelected(TZABaseArchiver& archive, int32_t index, bool selected);

// True when the open archive's directory was rebuilt from its local headers
// rather than read from the central directory as it stands.
bool DirectoryRebuilt(const TZABaseArchiver& archive);

// The first two items of the open archive whose stored records share bytes,
// the one that starts first first, or none. Reads the local headers.
std::optional<std::pair<int32_t, int32_t>> OverlappingItems(const TZABaseArchiver& archive);

// What extraction would decide for item index when its target file exists:
// false when the read-only and overwrite rules of the component's options
// keep the existing file. The overwrite question may change target.
bool MayReplaceExistingFile(TZABaseArchiver& archive, int32_t index, std::u16string& target);

}  // namespace za
