#pragma once

#include <map>
#include <string>
#include <vector>

#include "archive/prompt.h"
#include "updater/platform/file_system.h"
#include "updater/stage/item_not_installed.h"

namespace tervane {

// What the staging of a release achieved.
struct StagingReport {
  std::string refused;  // why the release is not installed, in Italian; empty when staged
  std::vector<ItemNotInstalled> notInstalled;  // the items that failed or were passed over
  // Each staged file's identity as it was written ("/" separated names):
  // the swap takes only these very files.
  std::map<std::string, FileIdentity> written = {};
  bool staged() const { return refused.empty() && notInstalled.empty(); }
};

// Opens the downloaded archive `archivePath`, checks it as a release for
// `installation` (a native folder ending in a separator), and decodes every
// item, each checked, into the staging folder of `download` (the download
// folder as opened for the run), with `prompts`
// answering the reader's questions and the overwrite rules decided against
// the installed files. The record of `release` is staged beside them. When
// anything fails the staging folder is removed: the installation is never
// touched here.
StagingReport stageRelease(const std::string& archivePath, const std::string& installation,
                           const std::string& download, const std::string& release,
                           za::TZAPrompt& prompts);

}  // namespace tervane
