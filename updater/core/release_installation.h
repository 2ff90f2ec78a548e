#pragma once

#include <string>
#include <vector>

#include "archive/prompt.h"

namespace tervane {

// A selected item of the archive that did not reach the installation.
struct ItemNotInstalled {
  std::string name;    // as stored in the archive, "/" separated
  std::string reason;  // the reader's message, or why it was passed over
};

// What the installation of a release archive achieved.
struct InstallationReport {
  std::string raised;  // the reader's error that ended the installation
  std::vector<ItemNotInstalled> notInstalled;
  bool complete() const { return raised.empty() && notInstalled.empty(); }
};

// Extracts every item of `archivePath` over `baseFolder` through the archive
// reader (FileName, Open, BaseDir, ExtractByMask("*.*", 10431, ""), Close),
// with `prompts` answering the reader's questions. A missing archive is
// reported, never created. Errors of the reader are caught into the report.
InstallationReport installArchive(const std::string& archivePath, const std::string& baseFolder,
                                  za::TZAPrompt& prompts);

}  // namespace tervane
