// Staging a release: the archive accepted, every item extracted into the staging folder, or none.
#include "updater/stage/release_staging.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <system_error>

#include "archive/item_view.h"
#include "archive/text_encoding.h"
#include "archive/types.h"
#include "updater/common/texts.h"
#include "updater/platform/durable_files.h"
#include "updater/platform/held_file.h"
#include "updater/platform/paths.h"
#include "updater/platform/staged_permissions.h"
#include "updater/record/installed_release.h"
#include "updater/stage/installation_archive.h"
#include "updater/stage/item_not_installed.h"
#include "updater/swap/swap_layout.h"
#include "updater/swap/swap_leftovers.h"
#include "updater/verify/file_digest.h"
#include "updater/verify/release_acceptance.h"

namespace tervane {
namespace {

namespace fs = std::filesystem;

constexpr char16_t kEveryFile[] = u"*.*";

// A message box has room for this many item lines.
constexpr size_t kItemsNamed = 15;

// Why a release was not staged: `refused`, the check it failed (may be
// empty), then a line for each of the first items in `notInstalled`.
std::string notStagedReason(const std::string& refused,
                            const std::vector<ItemNotInstalled>& notInstalled) {
  std::string reason = refused.empty() ? std::string(texts::kItemsFailed) : refused + ".";
  const size_t named = std::min(notInstalled.size(), kItemsNamed);
  for (size_t i = 0; i < named; ++i)
    reason += "\n" + notInstalled[i].name + ": " + notInstalled[i].reason;
  if (notInstalled.size() > named)
    reason += "\n" + std::string(texts::kMoreItems) + std::to_string(notInstalled.size() - named);
  return reason;
}

// Selects every item, or with `only` just those; the overwrite rules are decided against the
// installed file, and an item whose installed file they keep is not staged and is reported as not
// installed: the release would not go in whole. Refused when the selection leaves an item out.
Status selectItems(InstallationArchive& za, const std::string& installation,
                   const ItemDigests* only, std::vector<ItemNotInstalled>& kept) {
  za.SelectByMask(kEveryFile, za::kDefaultSearchAttr, u"");
  for (int32_t i = 0; i < za::ItemCount(za); ++i) {
    const za::TZAItemView item = za::ItemViewAt(za, i);
    if (!item.Selected) return refused(texts::kItemNotSelected + za::Utf8FromUtf16(item.Name));
    if (only != nullptr && only->count(itemKey(item.Name)) == 0) {
      za::SetItemSelected(za, i, false);
      continue;
    }
    if (item.IsFolder) continue;
    const std::string installed = installation + item.Path;
    if (entryKindAt(installed) != EntryKind::File) continue;
    std::u16string target = za::Utf16FromUtf8(installed);
    if (!za::MayReplaceExistingFile(za, i, target))
      kept.push_back({za::Utf8FromUtf16(item.Name), texts::kItemNotOverwritten});
  }
  return {};
}

// Stages the record of `release` beside the staged files.
Status stageRecord(const std::string& installation, const std::string& staging,
                   const std::string& release, StagedFiles& written) {
  FileIdentity record;
  if (!writeFileDurably(staging + kInstalledReleaseFile, installedReleaseText(release)) ||
      !fileIdentityOf(staging + kInstalledReleaseFile, record) || !syncFileSystemOf(staging))
    return refused(texts::kCannotStage + installation + kStagingFolder);
  written[kInstalledReleaseFile] = record;
  return {};
}

// The staged files of `only` whose content is not the listed one.
std::vector<ItemNotInstalled> notAsListed(const std::string& staging, const ItemDigests& only) {
  std::vector<ItemNotInstalled> differing;
  for (const auto& [name, sha256] : only) {
    if (sha256.empty()) continue;
    auto held = HeldFile::open(staging + name);
    std::string staged;
    if (held) {
      const HeldFile& file = *held.value();
      int64_t at = 0;
      staged = Sha256Of([&](unsigned char* buffer, size_t size) {
        const int64_t read = file.readAt(at, buffer, size);
        if (read > 0) at += read;
        return read;
      });
    }
    if (staged != sha256) differing.push_back({name, texts::kItemNotAsListed});
  }
  return differing;
}

Result<StagedFiles> extractInto(InstallationArchive& za, const std::string& installation,
                                const std::string& staging, const std::string& release,
                                const ItemDigests* only) {
  if (Status accepted = acceptReleaseArchive(za, installation); !accepted)
    return refused(notStagedReason(accepted.reason(), {}));
  std::vector<ItemNotInstalled> notInstalled;
  if (Status selected = selectItems(za, installation, only, notInstalled); !selected)
    return refused(notStagedReason(selected.reason(), notInstalled));
  if (!notInstalled.empty()) return refused(notStagedReason({}, notInstalled));
  za.BaseDir = za::Utf16FromUtf8(staging);
  za.ProcessSelectedItems(za::poExtract);
  notInstalled = za.ItemsNotInstalled();
  if (!notInstalled.empty()) return refused(notStagedReason({}, notInstalled));
  if (only != nullptr) notInstalled = notAsListed(staging, *only);
  if (!notInstalled.empty()) return refused(notStagedReason({}, notInstalled));
  carryOverPermissions(za, installation, staging);
  StagedFiles written = za.WrittenFiles();
  if (Status recorded = stageRecord(installation, staging, release, written); !recorded)
    return refused(notStagedReason(recorded.reason(), {}));
  return written;
}

// Opens and stages the archive, which exists; a reader's error refuses the
// release, naming the items it had not written.
Result<StagedFiles> stageArchive(const std::string& archivePath, const std::string& installation,
                                 const std::string& staging, const std::string& release,
                                 za::TZAPrompt& prompts, const ItemDigests* only,
                                 const AnswerNote& noteAnswer) {
  InstallationArchive za(noteAnswer);
  za.SetPrompt(&prompts);
  try {
    za.FileName = za::Utf16FromUtf8(archivePath);
    za.Open();
    Result<StagedFiles> staged = extractInto(za, installation, staging, release, only);
    za.Close();
    return staged;
  } catch (const std::exception& error) {
    const std::vector<ItemNotInstalled> notInstalled = za.ItemsNotInstalled();
    za.Close();
    return refused(
        notStagedReason(texts::kArchiveUnreadable + std::string(error.what()), notInstalled));
  }
}

}  // namespace

Result<StagedFiles> stageRelease(const std::string& archivePath, const std::string& installation,
                                 const std::string& download, const std::string& release,
                                 za::TZAPrompt& prompts, const ItemDigests* only,
                                 const AnswerNote& noteAnswer) {
  // Made and filled through the download folder opened for the run, which
  // nobody else may write: what is staged is what the reader wrote.
  const std::string stagingFolder = download + "/" + kStagingName;
  std::error_code error;
  if (!removeStagingFolder(download) || !fs::create_directory(pathFromUtf8(stagingFolder), error))
    return refused(notStagedReason(texts::kCannotStage + installation + kStagingFolder, {}));
  // Open would create an empty archive in place of a missing one. The
  // archive may be named through a handle held open, a link to follow.
  const fs::file_status archive = fs::status(pathFromUtf8(archivePath), error);
  Result<StagedFiles> staged =
      !fs::exists(archive) || fs::is_directory(archive)
          ? refused(notStagedReason(texts::kArchiveMissing + archivePath, {}))
          : stageArchive(archivePath, installation, stagingFolder + "/", release, prompts, only,
                         noteAnswer);
  if (!staged) removeStagingFolder(download);
  return staged;
}

}  // namespace tervane
