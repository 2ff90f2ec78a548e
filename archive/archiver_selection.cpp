// The component's selection: the search over the item list and SelectByMask.
#include <algorithm>
#include <limits>

#include "archive/archiver.h"
#include "archive/format/dir_manager.h"
#include "archive/selection/item_filter.h"

namespace za {
namespace {

int64_t NonNegative(uint64_t size) {
  return static_cast<int64_t>(std::min<uint64_t>(size, std::numeric_limits<int64_t>::max()));
}

void DescribeFoundItem(const TDirItem& dirItem, TZAArchiveItem& found) {
  std::u16string name = WithBackslashes(dirItem.Name);
  if (!name.empty() && name.back() == u'\\') name.pop_back();
  const size_t namePart = NamePartStart(name);
  found.FoundName = name.substr(namePart);
  found.FoundFolder = name.substr(0, namePart);
  found.PackedSize = NonNegative(dirItem.PackedSize());
  found.UnpackedSize = NonNegative(dirItem.UnpackedSize());
  found.PackRatio = found.UnpackedSize == 0
                        ? 100.0
                        : std::max(0.0, (1.0 - static_cast<double>(found.PackedSize) /
                                                   static_cast<double>(found.UnpackedSize)) *
                                            100.0);
  found.IsEncrypted = dirItem.IsEncrypted();
  found.DosDate = dirItem.ModDate;
  found.DosTime = dirItem.ModTime;
  found.ItemCrc = dirItem.Crc32;
  found.ItemAttributes = dirItem.ExternalAttributes;
  found.ItemComment = dirItem.Comment;
}

// The attributes the attribute test sees: an item that is a file by its Unix
// mode is no folder, whatever its folder bit says.
uint32_t TestedAttributesOf(const TDirItem& item) {
  return item.IsFolder() ? item.ExternalAttributes : item.ExternalAttributes & ~faDirectory;
}

// Searches from the search state's ItemIndex onward; fills the record with
// the first item that passes the folder, name and attribute tests.
bool SearchFrom(const TZABaseArchiver& archiver, TZAArchiveItem& found) {
  if (!archiver.DirManager) return false;
  const TZADirArray& items = archiver.DirManager->Items();
  TInternalSearchRec& state = found.SearchState;
  const std::u16string mask(state.Mask);
  const std::u16string maskFolder = SearchFolderOf(mask);
  for (int32_t i = std::max(state.ItemIndex, 0); i < items.Count(); ++i) {
    const TDirItem& item = items.ItemAt(i);
    if (!archiver.Options.Recurse && SearchFolderOf(item.Name) != maskFolder) continue;
    if (!PassesNameTest(item.Name, mask, state.ExcludeMask)) continue;
    if (!PassesAttributeTest(TestedAttributesOf(item), state.SearchAttributes)) continue;
    state.ItemIndex = i;
    DescribeFoundItem(item, found);
    return true;
  }
  state.ItemIndex = items.Count();
  return false;
}

}  // namespace

bool TZABaseArchiver::FindFirstItem(const std::u16string& mask, TZAArchiveItem& item,
                                    int32_t searchAttr, const std::u16string& exclusionMask) {
  const std::u16string normalised =
      NormaliseSearchMask(mask, Options.StorePath == spFullPathWithDrive);
  TInternalSearchRec& state = item.SearchState;
  state = TInternalSearchRec{};
  state.ExcludeMask = exclusionMask;
  state.SearchAttributes = static_cast<uint32_t>(searchAttr);
  state.HasWildcards = normalised.find_first_of(u"*?") != std::u16string::npos;
  state.ItemIndex = 0;
  // A mask the search record cannot hold finds nothing: a shortened mask
  // could select items its author never named.
  if (normalised.size() >= static_cast<size_t>(kSearchMaskCapacity)) return false;
  std::copy(normalised.begin(), normalised.end(), state.Mask);
  state.Mask[normalised.size()] = u'\0';
  return SearchFrom(*this, item);
}

bool TZABaseArchiver::FindNextItem(TZAArchiveItem& item) {
  // An over-long mask left an empty Mask behind, which matches nothing.
  ++item.SearchState.ItemIndex;
  return SearchFrom(*this, item);
}

void TZABaseArchiver::SelectByMask(const std::u16string& fileMask, int32_t searchAttr,
                                   const std::u16string& exclusionMask) {
  if (!DirManager) return;
  TZADirArray& items = DirManager->Items();
  items.ClearSelection();
  TZAArchiveItem found;
  for (bool more = FindFirstItem(fileMask, found, searchAttr, exclusionMask); more;
       more = FindNextItem(found)) {
    items.ItemAt(found.SearchState.ItemIndex).Selected = true;
  }
}

}  // namespace za
