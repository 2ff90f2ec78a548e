// The record of the newest verified release, read and kept.
#include "updater/record/verified_release.h"

#include <cstdint>
#include <filesystem>
#include <system_error>

#include "updater/common/release_order.h"
#include "updater/common/texts.h"
#include "updater/platform/durable_files.h"
#include "updater/platform/paths.h"
#include "updater/platform/user_settings_folder.h"

namespace tervane {
namespace {

// Far more than any `versione`.
constexpr int64_t kLargestRecord = 256;

}  // namespace

std::string verifiedReleaseRecordPath() {
  const std::string folder = userSettingsFolder();
  if (folder.empty()) return {};
  return folder + kPathSeparator + "TervaneUpdater" + kPathSeparator + "release-verificata";
}

std::string readVerifiedRelease(const std::string& record) {
  if (record.empty()) return {};
  Result<std::string> read = readSmallFile(record, kLargestRecord);
  std::string text = read ? std::move(read).value() : std::string();
  if (text.empty() || text.back() != '\n') return {};
  text.pop_back();
  return text;
}

Status recordVerifiedRelease(const std::string& record, const std::string& release) {
  if (record.empty()) return failed(texts::kNoVerifiedRecordFolder);
  if (!isNewerRelease(release, readVerifiedRelease(record))) return {};
  std::error_code error;
  std::filesystem::create_directories(pathFromUtf8(folderOf(record)), error);
  if (!writeFileDurably(record, release + "\n"))
    return failed(texts::kCannotWriteVerifiedRecord + record);
  return {};
}

}  // namespace tervane
