// The record of the installed release in the installation folder.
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

Result<std::string> readInstalledRelease(const std::string& installation) {
  const std::string path = installation + kInstalledReleaseFile;
  if (entryKindAt(path) == EntryKind::None) return std::string();
  Result<std::string> read = readSmallFile(path, kLargestRecord);
  if (!read) return failed(read.reason());
  std::string text = std::move(read).value();
  if (text.empty() || text.back() != '\n') return failed(texts::kRecordMalformed);
  text.pop_back();
  return text;
}

}  // namespace tervane
