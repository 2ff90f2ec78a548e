#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "updater/verify/release_manifest.h"

namespace tervane {

// One item of the release as its central directory and the vendor's item
// list give it.
struct ReleaseItem {
  std::string name;  // as stored, "/" separated
  std::string path;  // the name as a path below the installation, "/" separated
  bool isFolder = false;
  int64_t headerOffset = 0;  // where its local header starts in the archive
  ManifestItem listed;       // its line of the item list
};

// `length` bytes of the archive from `first`.
struct ByteRange {
  int64_t first = 0;
  int64_t length = 0;
  bool operator==(const ByteRange&) const = default;
};

// What a differential download fetches: the items that differ from the
// installed files, and the parts of the archive that hold them.
struct DifferentialPlan {
  // By item name: the SHA-256 its content must have; empty for a folder.
  std::map<std::string, std::string> changed;
  // Each changed item's bytes, from its local header to the next item's
  // (or the directory's) start: header, data and descriptor.
  std::map<std::string, ByteRange> itemRanges;
  std::vector<ByteRange> ranges;  // the item ranges merged, ascending
  int64_t bytesToFetch = 0;       // in `ranges`
  int files = 0;                  // the release's files (folders not counted)
  int changedFiles = 0;
};

// Plans the fetch of the release's `items` (in directory order) over the
// installation (a native folder ending in a separator), the directory
// starting at `directoryOffset`. An installed file is left as it is when it
// is a regular file with exactly the listed size and SHA-256; every other
// file, and every folder, is fetched. Ranges closer than a small gap are
// fetched as one.
DifferentialPlan planDifferential(const std::vector<ReleaseItem>& items, int64_t directoryOffset,
                                  const std::string& installation);

}  // namespace tervane
