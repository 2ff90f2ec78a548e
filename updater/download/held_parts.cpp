// The record of the parts of a release fetched so far: a head of four lines, then one line
// "FIRST LENGTH" for each part that arrived.
#include "updater/download/held_parts.h"

#include <algorithm>
#include <sstream>

#include "updater/platform/durable_files.h"

namespace tervane {
namespace {

constexpr char kHeading[] = "tervane-parti 1";
// Far more than the lines of every part of the largest item list.
constexpr int64_t kLargestRecord = int64_t{8} << 20;

}  // namespace

std::vector<ByteRange> HeldParts::missingIn(const ByteRange& range) const {
  std::vector<ByteRange> held = ranges;
  std::sort(held.begin(), held.end(),
            [](const ByteRange& a, const ByteRange& b) { return a.first < b.first; });
  std::vector<ByteRange> missing;
  int64_t at = range.first;
  const int64_t end = range.first + range.length;
  for (const ByteRange& piece : held) {
    if (at >= end) break;
    if (piece.first + piece.length <= at) continue;
    if (piece.first >= end) break;
    if (piece.first > at) missing.push_back({at, piece.first - at});
    at = std::max(at, piece.first + piece.length);
  }
  if (at < end) missing.push_back({at, end - at});
  return missing;
}

std::optional<HeldParts> readHeldParts(const std::string& path) {
  const Result<std::string> text = readSmallFile(path, kLargestRecord);
  if (!text) return std::nullopt;
  std::istringstream lines(text.value());
  std::string heading, size;
  HeldParts parts;
  if (!std::getline(lines, heading) || heading != kHeading ||
      !std::getline(lines, parts.archiveSha256) || !std::getline(lines, size) ||
      !std::getline(lines, parts.validator) || parts.validator.empty())
    return std::nullopt;
  try {
    parts.size = std::stoll(size);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    ByteRange range;
    // A line cut short by a crash is no part held.
    if (!(fields >> range.first >> range.length) || range.first < 0 || range.length <= 0 ||
        range.first > parts.size - range.length)
      continue;
    parts.ranges.push_back(range);
  }
  return parts;
}

bool startHeldParts(const std::string& path, const HeldParts& parts) {
  return writeFileDurably(path, std::string(kHeading) + "\n" + parts.archiveSha256 + "\n" +
                                    std::to_string(parts.size) + "\n" + parts.validator + "\n");
}

bool addHeldPart(const std::string& path, const ByteRange& range, bool durable) {
  const std::string line = std::to_string(range.first) + " " + std::to_string(range.length) + "\n";
  return durable ? appendDurably(path, line)
                 : appendWithinBound(path, line, kLargestRecord) == BoundedAppend::Appended;
}

}  // namespace tervane
