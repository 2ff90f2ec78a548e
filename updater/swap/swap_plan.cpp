// Plans the swap: which folders to make, which files to rename in, and a
// free backup name beside each installed file the release replaces.
#include "updater/swap/swap_plan.h"

#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "updater/common/texts.h"
#include "updater/swap/swap_layout.h"

namespace tervane {
namespace {

using Kind = EntryKind;

constexpr char kBackupSuffix[] = ".tervane-old";
// The longest name a folder entry may have (bytes on Linux, UTF-16 units on
// Windows: counting bytes errs on the safe side).
constexpr size_t kLongestName = 255;
// The "-N" that makes a backup name free has at most this many characters.
constexpr size_t kLongestCounter = 8;

// The backup names a swap gives the file at `path`, without the "-N" that
// makes one free: ".NAME.tervane-old" beside it, or ".tervane-old" when the
// name is too long for that.
std::string backupBase(const std::string& path) {
  const auto slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string name = path.substr(folder.size());
  return name.size() + std::strlen(kBackupSuffix) + kLongestCounter > kLongestName
             ? folder + kBackupSuffix
             : folder + "." + name + kBackupSuffix;
}

// A name beside `path` that is neither in the installation nor taken by
// the release itself; empty when the folder cannot be looked at.
std::string backupFor(const std::string& installation, const std::string& path,
                      const std::set<std::string>& taken) {
  const std::string base = backupBase(path);
  std::string backup = base;
  for (int n = 1; n < 10000000; ++n) {
    const Kind there = entryKindBelow(installation, backup);
    if (there == Kind::Other) return {};
    if (there == Kind::None && taken.count(backup) == 0) return backup;
    backup = base + "-" + std::to_string(n);
  }
  return {};
}

// Whether the staged file at `path` is the very file the reader wrote.
bool stagedAsWritten(const std::string& download, const std::string& path,
                     const std::map<std::string, FileIdentity>& written) {
  const auto expected = written.find(path);
  FileIdentity identity;
  return expected != written.end() && fileIdentityOf(stagingIn(download) + "/" + path, identity) &&
         identity == expected->second;
}

// Adds the staged entry at `path` to the plan and says what it is, or
// says why it cannot go in.
Result<Kind> planEntry(const std::string& installation, const std::string& download,
                       const std::string& path, const std::map<std::string, FileIdentity>* written,
                       SwapPlan& plan) {
  const Kind kind = entryKindBelow(download, stagedName(path));
  const Kind installed = entryKindBelow(installation, path);
  if (kind == Kind::Folder) {
    if (installed == Kind::None)
      plan.folders.push_back(path);
    else if (installed != Kind::Folder)
      return failed(path + texts::kInstalledNotAFolder);
    return kind;
  }
  if (kind != Kind::File) return refused(path + texts::kUnexpectedStagedEntry);
  if (installed != Kind::File && installed != Kind::None)
    return failed(path + texts::kInstalledNotAFile);
  if (written != nullptr && !stagedAsWritten(download, path, *written))
    return refused(texts::kStagedChanged + path);
  plan.files.push_back({path, {}});
  return kind;
}

}  // namespace

bool isBackupOf(const std::string& path, const std::string& backup) {
  const std::string base = backupBase(path);
  if (backup.compare(0, base.size(), base) != 0) return false;
  const std::string counter = backup.substr(base.size());
  if (counter.empty()) return true;
  return counter.size() > 1 && counter.size() <= kLongestCounter && counter[0] == '-' &&
         counter.find_first_not_of("0123456789", 1) == std::string::npos;
}

Result<SwapPlan> planSwap(const std::string& installation, const std::string& download,
                          const std::string& release,
                          const std::map<std::string, FileIdentity>* written) {
  SwapPlan plan;
  plan.release = release;
  plan.staging = kStagingFolder;
  // Renames do not cross file systems.
  if (!onSameFileSystem(stagingIn(download), installation))
    return failed(texts::kStagingOtherDiskBefore + installation + kStagingFolder +
                  texts::kStagingOtherDiskAfter);
  // Folder by folder, each planned before what it holds, without recursion
  // and without a path limit: a release may nest deeper than either allows.
  const std::string staging = stagingIn(download);
  std::vector<std::string> unlisted{""};
  while (!unlisted.empty()) {
    const std::string folder = std::move(unlisted.back());
    unlisted.pop_back();
    std::vector<std::string> names;
    if (!namesBelow(staging, folder, names))
      return failed(texts::kCannotReadStaging + lastFileError() + ")");
    for (const std::string& name : names) {
      const std::string path = folder.empty() ? name : folder + "/" + name;
      const Result<Kind> planned = planEntry(installation, download, path, written, plan);
      if (!planned) return planned.problem();
      if (planned.value() == Kind::Folder) unlisted.push_back(path);
    }
  }
  if (written != nullptr && written->size() != plan.files.size())
    return refused(texts::kStagedChanged);
  std::set<std::string> targets;
  for (const SwapPlan::File& file : plan.files) targets.insert(file.path);
  for (SwapPlan::File& file : plan.files)
    if (entryKindBelow(installation, file.path) != Kind::None) {
      file.backup = backupFor(installation, file.path, targets);
      if (file.backup.empty()) return failed(file.path + texts::kNoFreeBackupName);
      targets.insert(file.backup);
    }
  return plan;
}

}  // namespace tervane
