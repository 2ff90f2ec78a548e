// Which items of a release differ from the installed files, and which parts of the archive hold
// them.
#include "updater/download/differential_plan.h"

#include <algorithm>

#include "updater/platform/file_system.h"
#include "updater/platform/held_file.h"
#include "updater/verify/file_digest.h"

namespace tervane {
namespace {

// Ranges closer than this are asked for as one: a request costs more than
// the bytes between them.
constexpr int64_t kMergeGap = 4 << 10;

// Whether the installed file at `path` is exactly the listed content.
bool installedAsListed(const std::string& installation, const ReleaseItem& item) {
  if (entryKindBelow(installation, item.path) != EntryKind::File) return false;
  auto held = HeldFile::open(installation + item.path);
  if (!held || held.value()->size() != item.listed.size) return false;
  const HeldFile& file = *held.value();
  int64_t at = 0;
  const std::string sha256 = Sha256Of([&](unsigned char* buffer, size_t size) {
    const int64_t read = file.readAt(at, buffer, size);
    if (read > 0) at += read;
    return read;
  });
  return !sha256.empty() && sha256 == item.listed.sha256;
}

std::vector<ByteRange> merged(std::vector<ByteRange> ranges) {
  std::sort(ranges.begin(), ranges.end(),
            [](const ByteRange& a, const ByteRange& b) { return a.first < b.first; });
  std::vector<ByteRange> joined;
  for (const ByteRange& range : ranges) {
    if (!joined.empty() && range.first - (joined.back().first + joined.back().length) <= kMergeGap)
      joined.back().length =
          std::max(joined.back().length, range.first + range.length - joined.back().first);
    else
      joined.push_back(range);
  }
  return joined;
}

}  // namespace

DifferentialPlan planDifferential(const std::vector<ReleaseItem>& items, int64_t directoryOffset,
                                  const std::string& installation) {
  // An item's bytes reach to where the next one, in file order, starts.
  std::vector<int64_t> starts;
  for (const ReleaseItem& item : items) starts.push_back(item.headerOffset);
  starts.push_back(directoryOffset);
  std::sort(starts.begin(), starts.end());

  DifferentialPlan plan;
  std::vector<ByteRange> itemRanges;
  for (const ReleaseItem& item : items) {
    if (!item.isFolder) ++plan.files;
    if (!item.isFolder && installedAsListed(installation, item)) continue;
    if (!item.isFolder) ++plan.changedFiles;
    const auto next = std::upper_bound(starts.begin(), starts.end(), item.headerOffset);
    const int64_t end = next == starts.end() ? item.headerOffset : *next;
    const ByteRange range{item.headerOffset, std::max<int64_t>(end - item.headerOffset, 0)};
    plan.changed[item.name] = item.isFolder ? std::string() : item.listed.sha256;
    plan.itemRanges[item.name] = range;
    if (range.length > 0) itemRanges.push_back(range);
  }
  plan.ranges = merged(std::move(itemRanges));
  for (const ByteRange& range : plan.ranges) plan.bytesToFetch += range.length;
  return plan;
}

}  // namespace tervane
