#pragma once

#include <memory>
#include <string>

#include "updater/platform/download_folder.h"
#include "updater/platform/update_lock.h"

namespace tervane {

// What the run found of Tervane's installation and holds of it until it
// ends.
struct Installation {
  bool found = false;
  // The installation's download folder, opened for the whole run; null, for
  // the reason in downloadProblem, when it could not be.
  std::unique_ptr<DownloadFolder> download;
  std::string downloadProblem;
  // The installation's lock, held to the end of the run; null when it could
  // not be had, for the reason in lockFailure.
  std::unique_ptr<UpdateLock> lock;
  std::string lockFailure;
  // Why, run as administrator, the updater neither updates nor starts
  // Tervane; empty when the folders are safe or their risk accepted.
  std::string unsafeFolders;
};

}  // namespace tervane
