#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "updater/common/result.h"

namespace tervane {

// What the updater sets aside and never removes is named "scartata-N".
inline constexpr char kSetAsideName[] = "scartata-";

// The installation's "download" folder, the updater's own: made by the
// user running the updater, with access for that user alone, and opened
// once for the whole run. Every file of the run in it (the log, the
// manifest, the signature, the archive, the journal, the staging folder)
// is reached through the opened folder, whatever becomes of the name
// "download" meanwhile in an installation folder that others may write.
class DownloadFolder {
 public:
  // Opens `installation` (a native folder ending in a separator) followed
  // by "download" only when it is the running user's own (see prepare):
  // null when there is no such folder, Refused when it is not the user's
  // own. Changes nothing.
  static Result<std::unique_ptr<DownloadFolder>> openOwn(const std::string& installation);

  // Opens the download folder, making it when missing. One that is not the
  // running user's own (another owner, writable by others, a link, a file)
  // is never followed nor emptied: it is moved, under the name "scartata-N",
  // into a new folder made in its place, and `setAside` becomes true. A
  // folder of the user's own that only the user could write is kept, with
  // its access narrowed to the user. The folder is never null; Failed, with
  // why, when it cannot be done.
  static Result<std::unique_ptr<DownloadFolder>> prepare(const std::string& installation,
                                                         bool& setAside);

  ~DownloadFolder();
  DownloadFolder(const DownloadFolder&) = delete;
  DownloadFolder& operator=(const DownloadFolder&) = delete;

  // Names the opened folder for as long as it lives (on Linux the
  // descriptor's own name under /proc), without a separator at its end.
  const std::string& path() const { return path_; }

 private:
  DownloadFolder(intptr_t handle, std::string path) : handle_(handle), path_(std::move(path)) {}

  intptr_t handle_;  // the descriptor; on Windows the handle that holds the folder
  std::string path_;
};

// Whether the file at `path` (not a link) belongs to the user running the
// updater. Always true on Windows, where the folder's own access decides.
bool ownedByRunningUser(const std::string& path);

}  // namespace tervane
