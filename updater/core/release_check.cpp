#include "updater/core/release_check.h"

#include <cstdint>
#include <filesystem>
#include <system_error>

#include "archive/dir_manager.h"
#include "archive/item_filter.h"
#include "archive/item_overlap.h"
#include "archive/os/path_confinement.h"
#include "archive/os/unicode.h"
#include "archive/types.h"
#include "updater/core/installed_release.h"
#include "updater/core/release_swap.h"
#include "updater/core/texts.h"

namespace tervane {
namespace {

constexpr uint64_t kMegabyte = 1 << 20;

std::string nameOf(const za::TDirItem& item) { return za::Utf8FromUtf16(item.Name); }

bool isFolderItem(const za::TDirItem& item) {
  return (item.ExternalAttributes & za::faDirectory) != 0 ||
         (!item.Name.empty() && item.Name.back() == u'/');
}

// The places the updater keeps for itself in the installation.
bool isUpdatersOwn(std::string name) {
  while (!name.empty() && name.back() == '/') name.pop_back();
  const auto startsWith = [&](const std::string& folder) {
    return name == folder || name.rfind(folder + "/", 0) == 0;
  };
  return name == kInstalledReleaseFile || name == kSwapJournalFile || startsWith(kStagingFolder);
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
  if (const auto overlap = za::FindOverlappingItems(items))
    return texts::kOverlappingItems + nameOf(items.ItemAt(overlap->first)) + ", " +
           nameOf(items.ItemAt(overlap->second));

  uint64_t unpacked = 0;
  for (int32_t i = 0; i < items.Count(); ++i) {
    const za::TDirItem& item = items.ItemAt(i);
    const std::string name = nameOf(item);
    if (item.Name.empty() || !za::IsConfinedPath(za::WithBackslashes(item.Name)) ||
        isUpdatersOwn(name))
      return texts::kNameRefused + name;
    if (!isFolderItem(item)) unpacked = saturatingSum(unpacked, item.UnpackedSize());
  }
  // The staged copy lies beside the installed files until the swap.
  const uint64_t needed = saturatingSum(saturatingSum(unpacked, unpacked / 20), kMegabyte);
  std::error_code error;
  const auto space = std::filesystem::space(installation, error);
  if (!error && space.available < needed)
    return texts::kNoRoom + megabytes(needed) + " MB, " + texts::kRoomAvailable +
           megabytes(space.available) + " MB";
  return {};
}

}  // namespace tervane
