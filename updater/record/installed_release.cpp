#include "updater/record/installed_release.h"

#include <cstdint>

#include "updater/common/texts.h"
#include "updater/platform/durable_files.h"
#include "updater/platform/file_system.h"

namespace tervane {
namespace {

// Far more than any `versione`; a larger file is not a record.
constexpr int64_t kLargestRecord = 256;

}  // namespace

std::string installedReleaseText(const std::string& release) { return release + "\n"; }

std::string readInstalledRelease(const std::string& installation, std::string* problem) {
  const std::string path = installation + kInstalledReleaseFile;
  if (entryKindAt(path) == EntryKind::None) return {};
  Result<std::string> read = readSmallFile(path, kLargestRecord);
  if (!read) {
    if (problem) *problem = read.reason();
    return {};
  }
  std::string text = std::move(read).value();
  if (text.empty() || text.back() != '\n') {
    if (problem) *problem = texts::kRecordMalformed;
    return {};
  }
  text.pop_back();
  return text;
}

}  // namespace tervane
