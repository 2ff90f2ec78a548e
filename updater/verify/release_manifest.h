#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "updater/common/result.h"

namespace tervane {

// The vendor's signed description of one release, published beside its
// archive as `aggiorna.manifest`: one "key=value" line each for the
// release's `versione`, the customer and program codes it is meant for, and
// the archive's size and SHA-256. A manifest may go on to bind every item
// with three more lines: "directory_offset" and "directory_sha256", where
// the central directory starts and the SHA-256 of the archive from there to
// its end (the directory with its end records), and "items_sha256", the
// SHA-256 of the item list published beside it (see ManifestItem). A
// manifest of the first five lines alone is as valid: it binds only the
// whole archive.
struct ReleaseManifest {
  std::string versione;
  std::string cliente;
  std::string programma;
  int64_t size = 0;
  std::string sha256;  // 64 lower-case hexadecimal digits
  int64_t directoryOffset = -1;
  std::string directorySha256;  // empty when the manifest binds no items
  std::string itemsSha256;      // empty when the manifest binds no items

  bool bindsItems() const { return !directorySha256.empty(); }
};

// One item of the archive as the vendor listed it, in `aggiorna.items`: one
// line "SIZE SHA256 NAME" for each central header, in the directory's order,
// with the name as the header stores it (raw bytes, spaces and '=' kept; no
// line break) and the uncompressed size and SHA-256 of the item's content.
struct ManifestItem {
  std::string name;
  int64_t size = 0;
  std::string sha256;
};

inline constexpr char kManifestName[] = "aggiorna.manifest";
inline constexpr char kManifestSignatureName[] = "aggiorna.manifest.sig";
inline constexpr char kItemListName[] = "aggiorna.items";
// Far more than a manifest or an Ed25519 signature takes. The manifest stays
// small because it is signed whole, and libgcrypt takes no signed message
// of 64 KiB; the item list, bound by its digest, may be larger.
inline constexpr int64_t kLargestManifest = 4096;
inline constexpr int64_t kLargestSignature = 1024;
// An item takes about 100 bytes and its name: 4 MiB list some 25,000 items
// (a release with more is signed with the first five lines alone).
inline constexpr int64_t kLargestItemList = int64_t{4} << 20;

// Reads a manifest; refused when a line is not "key=value" of a known key,
// a key is missing or repeated, a value is malformed, the three lines that
// bind the items do not come together, or the directory does not lie inside
// the archive.
Result<ReleaseManifest> parseManifest(const std::string& text);

// Reads the item list that `manifest` binds; refused when the manifest binds
// none, the text is not the one whose SHA-256 it gives, or a line is not
// "SIZE SHA256 NAME".
Result<std::vector<ManifestItem>> parseItemList(const ReleaseManifest& manifest,
                                                const std::string& text);

}  // namespace tervane
