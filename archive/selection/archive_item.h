#pragma once

#include <cstdint>
#include <string>

namespace za {

// Longest normalised search mask, in UTF-16 code units, with its ending zero.
constexpr int kSearchMaskCapacity = 260;

// The state of a running search over the item list.
struct TInternalSearchRec {
  int32_t ItemIndex = -1;                   // item last found; the next search starts after it
  char16_t Mask[kSearchMaskCapacity] = {};  // the normalised mask, ended by a zero unit
  bool HasWildcards = false;
  uint32_t SearchAttributes = 0;
  std::u16string ExcludeMask;
};

// One item found by FindFirstItem/FindNextItem, and the search state.
struct TZAArchiveItem {
  std::u16string FoundName;    // after the last backslash or colon
  std::u16string FoundFolder;  // up to and including the last backslash or colon
  int64_t PackedSize = 0;
  int64_t UnpackedSize = 0;
  double PackRatio = 0.0;
  bool IsEncrypted = false;
  uint16_t DosDate = 0;
  uint16_t DosTime = 0;
  uint32_t ItemCrc = 0;
  uint32_t ItemAttributes = 0;
  std::string ItemComment;
  TInternalSearchRec SearchState;
};

}  // namespace za
