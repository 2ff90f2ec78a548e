#include "updater/core/installed_release.h"

#include <cstdint>

#include "updater/core/durable_files.h"

namespace tervane {
namespace {

// Far more than any `versione`; a larger file is not a record.
constexpr int64_t kLargestRecord = 256;

}  // namespace

std::string installedReleaseText(const std::string& release) { return release + "\n"; }

std::string readInstalledRelease(const std::string& installation) {
  std::string text;
  if (!readSmallFile(installation + kInstalledReleaseFile, kLargestRecord, text) || text.empty() ||
      text.back() != '\n')
    return {};
  text.pop_back();
  return text;
}

}  // namespace tervane
