#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "updater/download/differential_plan.h"

namespace tervane {

// What a release fetched in parts has in the download folder so far: which
// archive (the SHA-256 its signed manifest gives, and its size), the
// validator its parts were asked with, and the pieces of parts that reached
// the archive file (a part that arrives is recorded as it goes).
// A run cut short leaves it beside the archive file; the next run of the
// same release fetches only what is missing. Held bytes are never trusted
// on the record's word: every item is checked as any fetched one.
struct HeldParts {
  std::string archiveSha256;
  int64_t size = 0;
  std::string validator;
  std::vector<ByteRange> ranges;

  // The pieces of `range` that no held part covers, in order.
  std::vector<ByteRange> missingIn(const ByteRange& range) const;
  bool holds(const ByteRange& range) const { return missingIn(range).empty(); }
};

inline constexpr char kHeldPartsName[] = "aggiorna.parti";

// The record at `path`; none when it is missing or malformed.
std::optional<HeldParts> readHeldParts(const std::string& path);

// Writes the record's head (archive, size, validator) as the whole of
// `path`, with no part held.
bool startHeldParts(const std::string& path, const HeldParts& parts);

// Adds a piece of a part that reached the archive file: flushed when
// `durable`, else only for a run that is killed to find (a power cut may
// lose it, which costs the piece and no more).
bool addHeldPart(const std::string& path, const ByteRange& range, bool durable = true);

}  // namespace tervane
