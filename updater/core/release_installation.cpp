#include "updater/core/release_installation.h"

#include <exception>

#include "archive/os/files.h"
#include "archive/os/unicode.h"
#include "updater/core/installation_archive.h"
#include "updater/core/leftover_temporaries.h"

namespace tervane {
namespace {

constexpr char16_t kEveryFile[] = u"*.*";
constexpr int32_t kSearchAttributes = 10431;  // 0x28BF, the component's default set

}  // namespace

InstallationReport installArchive(const std::string& archivePath, const std::string& baseFolder,
                                  za::TZAPrompt& prompts) {
  InstallationReport report;
  // Open would create an empty archive in place of a missing one.
  if (!za::FileExists(za::Utf16FromUtf8(archivePath))) {
    report.raised = "File not found: " + archivePath;
    return report;
  }
  InstallationArchive za;
  za.SetPrompt(&prompts);
  try {
    za.FileName = za::Utf16FromUtf8(archivePath);
    za.Open();
    za.BaseDir = za::Utf16FromUtf8(baseFolder);
    za.ExtractByMask(kEveryFile, kSearchAttributes, u"");
    report.notInstalled = za.ItemsNotInstalled();
  } catch (const std::exception& error) {
    report.raised = error.what();
    // Items before the error may already be replaced: say which were not.
    report.notInstalled = za.ItemsNotInstalled();
  }
  // What an earlier run left behind when it was killed in the middle.
  removeLeftoverTemporaries(baseFolder, za.ItemsInstalled());
  za.Close();
  return report;
}

}  // namespace tervane
