#include "updater/stage/release_staging.h"

#include <exception>
#include <filesystem>
#include <system_error>

#include "archive/extraction/overwrite_rules.h"
#include "archive/format/dir_manager.h"
#include "archive/os/files.h"
#include "archive/os/folders.h"
#include "archive/os/unicode.h"
#include "archive/selection/item_filter.h"
#include "archive/types.h"
#include "updater/common/texts.h"
#include "updater/platform/durable_files.h"
#include "updater/platform/paths.h"
#include "updater/platform/staged_permissions.h"
#include "updater/record/installed_release.h"
#include "updater/stage/installation_archive.h"
#include "updater/swap/swap_layout.h"
#include "updater/swap/swap_leftovers.h"
#include "updater/verify/release_acceptance.h"

namespace tervane {
namespace {

namespace fs = std::filesystem;

constexpr char16_t kEveryFile[] = u"*.*";

std::string installedPathOf(const std::string& installation, const za::TDirItem& item) {
  return installation + za::NativePath(za::WithBackslashes(item.Name));
}

// Selects every item; the overwrite rules are decided against the installed
// file, and an item whose installed file they keep is not staged and is
// reported as not installed: the release would not go in whole. Answers the
// problem of an item the selection leaves out.
std::string selectItems(InstallationArchive& za, const std::string& installation,
                        std::vector<ItemNotInstalled>& kept) {
  za.SelectByMask(kEveryFile, za::kDefaultSearchAttr, u"");
  za::TZADirArray& items = za.DirManager->Items();
  for (int32_t i = 0; i < items.Count(); ++i) {
    za::TDirItem& item = items.ItemAt(i);
    if (!item.Selected) return texts::kItemNotSelected + za::Utf8FromUtf16(item.Name);
    if (item.IsFolder()) continue;
    std::u16string target = za::Utf16FromUtf8(installedPathOf(installation, item));
    if (za::EntryKindAt(za::NativePath(target)) != za::TEntryKind::FileEntry) continue;
    if (!za::MayReplaceExistingFile(za, item, za::WithBackslashes(item.Name), target))
      kept.push_back({za::Utf8FromUtf16(item.Name), texts::kItemNotOverwritten});
  }
  return {};
}

void extractInto(InstallationArchive& za, const std::string& installation,
                 const std::string& staging, const std::string& release, StagingReport& report) {
  const std::string shown = installation + kStagingFolder;
  report.refused = releaseArchiveProblem(za, installation);
  if (!report.refused.empty()) return;
  report.refused = selectItems(za, installation, report.notInstalled);
  if (!report.staged()) return;
  za.BaseDir = za::Utf16FromUtf8(staging);
  za.ProcessSelectedItems(za::poExtract);
  report.notInstalled = za.ItemsNotInstalled();
  if (!report.notInstalled.empty()) return;
  carryOverPermissions(za, installation, staging);
  report.written = za.WrittenFiles();
  FileIdentity record;
  if (!writeFileDurably(staging + kInstalledReleaseFile, installedReleaseText(release)) ||
      !fileIdentityOf(staging + kInstalledReleaseFile, record) || !syncFileSystemOf(staging))
    report.refused = texts::kCannotStage + shown;
  report.written[kInstalledReleaseFile] = record;
}

}  // namespace

StagingReport stageRelease(const std::string& archivePath, const std::string& installation,
                           const std::string& download, const std::string& release,
                           za::TZAPrompt& prompts) {
  StagingReport report;
  // Made and filled through the download folder opened for the run, which
  // nobody else may write: what is staged is what the reader wrote.
  const std::string stagingFolder = download + "/" + kStagingName;
  const std::string staging = stagingFolder + "/";
  std::error_code error;
  if (!removeStagingFolder(download) || !fs::create_directory(pathFromUtf8(stagingFolder), error)) {
    report.refused = texts::kCannotStage + installation + kStagingFolder;
    return report;
  }
  // Open would create an empty archive in place of a missing one.
  if (!za::FileExists(za::Utf16FromUtf8(archivePath))) {
    report.refused = texts::kArchiveMissing + archivePath;
  } else {
    InstallationArchive za;
    za.SetPrompt(&prompts);
    try {
      za.FileName = za::Utf16FromUtf8(archivePath);
      za.Open();
      extractInto(za, installation, staging, release, report);
    } catch (const std::exception& error) {
      report.refused = texts::kArchiveUnreadable + std::string(error.what());
      report.notInstalled = za.ItemsNotInstalled();
    }
    za.Close();
  }
  if (!report.staged()) removeStagingFolder(download);
  return report;
}

}  // namespace tervane
