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
  // No settings folder gives an empty path, which readVerifiedRelease takes as no record and
  // recordVerifiedRelease refuses.
  if (folder.empty()) return {};
  return folder + kPathSeparator + "TervaneUpdater" + kPathSeparator + "release-verificata";
}

Result<std::string> readVerifiedRelease(const std::string& record) {
  if (record.empty()) return std::string();
  std::error_code error;
  // symlink_status looks at a link itself, so a link whose target is gone still counts as present.
  // The error code is not checked: any type but not_found goes on to the read.
  const auto status = std::filesystem::symlink_status(pathFromUtf8(record), error);
  if (status.type() == std::filesystem::file_type::not_found) return std::string();
  Result<std::string> read = readSmallFile(record, kLargestRecord);
  if (!read) return failed(record + ": " + read.reason());
  std::string text = std::move(read).value();
  // At least one character must come before the final newline, so a file holding only a newline is
  // malformed.
  if (text.size() < 2 || text.back() != '\n')
    return failed(record + ": " + texts::kRecordMalformed);
  text.pop_back();
  return text;
}

Status recordVerifiedRelease(const std::string& record, const std::string& release) {
  if (record.empty()) return failed(texts::kNoVerifiedRecordFolder);
  const Result<std::string> recorded = readVerifiedRelease(record);
  // A readable record that isNewerRelease does not place below `release` is kept; a failed read
  // falls through and the file is rewritten.
  if (recorded && !isNewerRelease(release, recorded.value())) return {};
  std::error_code error;
  // A folder that cannot be made is passed over here and shows up as the write below failing.
  std::filesystem::create_directories(pathFromUtf8(folderOf(record)), error);
  if (!writeFileDurably(record, release + "\n"))
    return failed(texts::kCannotWriteVerifiedRecord + record);
  return {};
}

}  // namespace tervane
