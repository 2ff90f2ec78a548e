#pragma once

#include <map>
#include <string>
#include <vector>

#include "updater/common/result.h"
#include "updater/platform/file_system.h"

namespace tervane {

// How a staged release takes the place of the installed one. Paths are
// relative to the installation folder, "/" separated.
struct SwapPlan {
  // One file of the release: the staged file is renamed to `path`; an
  // installed file there is first renamed to `backup` beside it.
  struct File {
    std::string path;
    std::string backup;  // empty when nothing is installed at `path`
    bool operator==(const File&) const = default;
  };

  std::string release;               // the `versione` being installed
  std::string staging;               // the folder holding the staged release
  std::vector<std::string> folders;  // made by the swap, parents first
  std::vector<File> files;
};

// Plans the swap of `release`, staged in the staging folder of `download`,
// into `installation`: the folders to make, the files to put in place and
// the backups of the installed ones. With `written` (the staged files'
// identities as the reader wrote them), a staging folder whose files are
// not exactly those is refused.
Result<SwapPlan> planSwap(const std::string& installation, const std::string& download,
                          const std::string& release,
                          const std::map<std::string, FileIdentity>* written = nullptr);

// Whether `backup` is a name a plan gives the file at `path`.
bool isBackupOf(const std::string& path, const std::string& backup);

}  // namespace tervane
