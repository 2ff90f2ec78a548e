#pragma once

#include <cstdint>
#include <string>

#include "updater/common/result.h"

namespace tervane {

// The vendor's signed description of one release, published beside its
// archive as `aggiorna.manifest`: one "key=value" line each for the
// release's `versione`, the customer and program codes it is meant for, and
// the archive's size and SHA-256.
struct ReleaseManifest {
  std::string versione;
  std::string cliente;
  std::string programma;
  int64_t size = 0;
  std::string sha256;  // 64 lower-case hexadecimal digits
};

inline constexpr char kManifestName[] = "aggiorna.manifest";
inline constexpr char kManifestSignatureName[] = "aggiorna.manifest.sig";
// Far more than a manifest or an Ed25519 signature takes.
inline constexpr int64_t kLargestManifest = 4096;
inline constexpr int64_t kLargestSignature = 1024;

// Reads a manifest; refused when a line is not "key=value" of a known key,
// a key is missing or repeated, or a value is malformed.
Result<ReleaseManifest> parseManifest(const std::string& text);

}  // namespace tervane
