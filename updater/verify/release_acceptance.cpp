#include "updater/verify/release_acceptance.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <set>
#include <system_error>

#include "archive/format/dir_manager.h"
#include "archive/format/item_overlap.h"
#include "archive/os/path_confinement.h"
#include "archive/os/unicode.h"
#include "archive/selection/item_filter.h"
#include "archive/types.h"
#include "updater/common/texts.h"
#include "updater/platform/paths.h"
#include "updater/record/installed_release.h"
#include "updater/swap/swap_layout.h"

namespace tervane {
namespace {

constexpr uint64_t kMegabyte = 1 << 20;

std::string nameOf(const za::TDirItem& item) { return za::Utf8FromUtf16(item.Name); }

// A name as the file system will take it: components split on either
// separator, "." and empty ones dropped, joined with "/".
std::string placeOf(const std::string& name) {
  std::string place;
  size_t start = 0;
  while (start <= name.size()) {
    const size_t end = std::min(name.find_first_of("/\\", start), name.size());
    const std::string component = name.substr(start, end - start);
    if (!component.empty() && component != ".") place += (place.empty() ? "" : "/") + component;
    start = end + 1;
  }
  return place;
}

// The places the updater keeps for itself: its record and the whole
// "download" folder (the archive, the staging folder, the journal), in any
// spelling a case-insensitive file system takes as the same.
bool isUpdatersOwn(const std::string& place) {
  const std::string upper = upperCaseAscii(place);
  const std::string download = upperCaseAscii(kDownloadFolder);
  return upper == upperCaseAscii(kInstalledReleaseFile) || upper == download ||
         upper.rfind(download + "/", 0) == 0;
}

bool hasControlCharacters(const std::string& name) {
  for (char c : name)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
  return false;
}

uint64_t saturatingSum(uint64_t a, uint64_t b) { return b > UINT64_MAX - a ? UINT64_MAX : a + b; }

std::string megabytes(uint64_t bytes) {
  return std::to_string((bytes + kMegabyte - 1) / kMegabyte);
}

}  // namespace

std::string releaseArchiveProblem(const za::TZABaseArchiver& archive,
                                  const std::string& installation) {
  const za::TZADirManager& directory = *archive.DirManager;
  if (directory.DirectoryRebuilt) return texts::kArchiveDamaged;
  const za::TZADirArray& items = directory.Items();
  if (items.Count() == 0) return texts::kArchiveEmpty;
  if (const auto overlap = za::FindOverlappingItems(items, *archive.ArchiveStream))
    return texts::kOverlappingItems + nameOf(items.ItemAt(overlap->first)) + ", " +
           nameOf(items.ItemAt(overlap->second));

  uint64_t unpacked = 0;
  std::set<std::string> places;
  for (int32_t i = 0; i < items.Count(); ++i) {
    const za::TDirItem& item = items.ItemAt(i);
    const std::string name = nameOf(item);
    const std::string place = placeOf(name);
    if (place.empty() || !za::IsConfinedPath(za::WithBackslashes(item.Name)) ||
        hasControlCharacters(name) || isUpdatersOwn(place))
      return texts::kNameRefused + name;
    // Two items for one place: which one would win is no release's intent.
    if (!places.insert(place).second) return texts::kDuplicateName + name;
    if (!item.IsFolder()) unpacked = saturatingSum(unpacked, item.UnpackedSize());
  }
  // The staged copy lies beside the installed files until the swap.
  const uint64_t needed = saturatingSum(saturatingSum(unpacked, unpacked / 20), kMegabyte);
  std::error_code error;
  const auto space = std::filesystem::space(pathFromUtf8(installation), error);
  if (!error && space.available < needed)
    return texts::kNoRoom + megabytes(needed) + " MB, " + texts::kRoomAvailable +
           megabytes(space.available) + " MB";
  return {};
}

}  // namespace tervane
