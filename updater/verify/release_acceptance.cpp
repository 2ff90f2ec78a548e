// The checks a release archive passes before staging: sound, names confined and unique, room.
#include "updater/verify/release_acceptance.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <set>
#include <system_error>

#include "archive/confined_path.h"
#include "archive/item_view.h"
#include "archive/text_encoding.h"
#include "updater/common/texts.h"
#include "updater/platform/paths.h"
#include "updater/record/installed_release.h"
#include "updater/swap/swap_layout.h"

namespace tervane {
namespace {

constexpr uint64_t kMegabyte = 1 << 20;

std::string nameOf(const za::TZABaseArchiver& archive, int32_t index) {
  return za::Utf8FromUtf16(za::ItemViewAt(archive, index).Name);
}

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

Status acceptReleaseArchive(const za::TZABaseArchiver& archive, const std::string& installation) {
  if (za::DirectoryRebuilt(archive)) return refused(texts::kArchiveDamaged);
  const int32_t count = za::ItemCount(archive);
  if (count == 0) return refused(texts::kArchiveEmpty);
  if (const auto overlap = za::OverlappingItems(archive))
    return refused(texts::kOverlappingItems + nameOf(archive, overlap->first) + ", " +
                   nameOf(archive, overlap->second));

  uint64_t unpacked = 0;
  std::set<std::string> places;
  for (int32_t i = 0; i < count; ++i) {
    const za::TZAItemView item = za::ItemViewAt(archive, i);
    const std::string name = za::Utf8FromUtf16(item.Name);
    const std::string place = placeOf(name);
    if (place.empty() || !za::IsConfinedPath(item.Name) || hasControlCharacters(name) ||
        isUpdatersOwn(place))
      return refused(texts::kNameRefused + name);
    // Two items for one place: which one would win is no release's intent.
    if (!places.insert(place).second) return refused(texts::kDuplicateName + name);
    if (!item.IsFolder) unpacked = saturatingSum(unpacked, item.UnpackedSize);
  }
  // The staged copy lies beside the installed files until the swap.
  const uint64_t needed = saturatingSum(saturatingSum(unpacked, unpacked / 20), kMegabyte);
  std::error_code error;
  const auto space = std::filesystem::space(pathFromUtf8(installation), error);
  if (!error && space.available < needed)
    return refused(texts::kNoRoom + megabytes(needed) + " MB, " + texts::kRoomAvailable +
                   megabytes(space.available) + " MB");
  return {};
}

}  // namespace tervane
