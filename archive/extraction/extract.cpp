// Extraction: writing one item to a file below the target folder.
#include "archive/extraction/extract.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "archive/errors.h"
#include "archive/extraction/overwrite_rules.h"
#include "archive/os/file_attributes.h"
#include "archive/os/file_times.h"
#include "archive/os/files.h"
#include "archive/os/folders.h"
#include "archive/os/path_confinement.h"
#include "archive/os/unicode.h"
#include "archive/replacement_file.h"
#include "archive/selection/item_filter.h"

namespace za {
namespace {

bool EndsWithSeparator(const std::u16string& path) {
  return !path.empty() && (path.back() == u'/' || path.back() == u'\\');
}

// True when path names a place below folder (which ends with a separator).
bool LiesInside(const std::u16string& path, const std::u16string& folder) {
  return path.compare(0, folder.size(), folder) == 0 && IsConfinedPath(path.substr(folder.size()));
}

// A target as a message names it. A zero character would end the message
// early, so it is shown as "\0".
std::string ShownPath(const std::u16string& path) {
  std::string shown;
  for (const char c : NativePath(path)) {
    if (c == '\0')
      shown += "\\0";
    else
      shown += c;
  }
  return shown;
}

// Where one item's file is made below the target folder: the folder opened
// for it, then the file in it. Items come folder by folder, so the folder of
// the previous file is not looked up again; should it have gone meanwhile,
// creating the file fails and the folder is opened again. Folders below the
// target are reached without following links: a link planted there fails
// the item. The folder opened last stays open in the operation's state.
class ItemFilePlace {
 public:
  ItemFilePlace(TExtractionHost& host, TOperationState& operation,
                const std::u16string& targetFolder)
      : host_(host), operation_(operation), targetFolder_(targetFolder) {}

  // The folder of name below the target: the previous file's when it is the
  // same, else opened (and made) now.
  void TakeFolderOf(const std::u16string& name) {
    name_ = name;
    nativeFolder_ = NativePath(targetFolder_ + FolderPartOf(name_));
    folderRemembered_ =
        operation_.LastFolder.IsOpen() && nativeFolder_ == operation_.LastFolderMade;
    if (folderRemembered_)
      folderPath_ = operation_.LastFolder.Path();
    else
      OpenFolder(FolderPartOf(name_));
  }

  // The target folder itself, for a name without folders.
  void TakeTargetFolderFor(const std::u16string& fileName) {
    name_ = fileName;
    folderPath_ = NativePath(targetFolder_);
  }

  // A folder item is made whatever its name ends with: with the folder
  // attribute, "dir" is as much a folder as "dir/".
  void MakeFolderItem() {
    if (EndsWithSeparator(name_)) return;
    nativeFolder_ = NativePath(targetFolder_ + name_) + "/";
    OpenFolder(name_);
  }

  // Settles the file, asking the overwrite rules about an existing one,
  // whose question may rename it. False when the existing file is kept.
  bool SettleFile(const TDirItem& item) {
    target_ = targetFolder_ + name_;
    nativeTarget_ = folderPath_ + NativePath(FileNamePartOf(name_));
    // Most targets do not exist yet. Where the rules replace any file
    // unseen, linking the finished file in tells whether one does
    // (LookAtTargetNow); an encrypted item's target is looked at first all
    // the same, so that no password is asked for an item a folder refuses.
    lookedAt_ = !ReplacesEveryFile(host_.ExtractionOptions()) || item.IsEncrypted();
    existing_ = TEntryKind::None;
    if (!lookedAt_) return true;
    // The handler asked about an existing file may change the target, so it
    // is looked at again.
    existing_ = EntryKindFollowingFolderLinks(nativeTarget_);
    bool renamed = false;
    if (existing_ == TEntryKind::FileEntry) {
      const std::u16string asked = target_;
      if (!MayReplaceExistingFile(host_, item, name_, target_)) return false;
      if (!LiesInside(target_, targetFolder_)) RefuseTarget();
      renamed = target_ != asked;
      if (renamed) {
        const std::u16string renamedName = target_.substr(targetFolder_.size());
        nativeFolder_ = NativePath(targetFolder_ + FolderPartOf(renamedName));
        OpenFolder(FolderPartOf(renamedName));
        nativeTarget_ = folderPath_ + NativePath(FileNamePartOf(renamedName));
      }
    }
    // The lookup above told a folder (or a link to one) already; a target
    // the handler renamed is looked at now.
    if (existing_ == TEntryKind::Folder || (renamed && FolderExists(nativeTarget_))) RefuseTarget();
    return true;
  }

  // The item is decoded next to the target and takes its place only when it
  // has passed its checks; until then an existing file stays as it was. Null
  // when the folder takes no new file, errno telling why.
  // The file is made with permissions (see TReplacementFile::Create).
  std::unique_ptr<TReplacementFile> CreateReplacement(int permissions) {
    using TTarget = TReplacementFile::TTarget;
    const TTarget targetState = !lookedAt_                      ? TTarget::Unknown
                                : existing_ == TEntryKind::None ? TTarget::Absent
                                                                : TTarget::Exists;
    auto replacement = TReplacementFile::Create(nativeTarget_, targetState, permissions);
    if (!replacement && folderRemembered_) {
      OpenFolder(FolderPartOf(name_));
      nativeTarget_ = folderPath_ + NativePath(FileNamePartOf(name_));
      replacement = TReplacementFile::Create(nativeTarget_, targetState, permissions);
    }
    return replacement;
  }

  // A target not looked at before, once the item is decoded or has failed:
  // what stands there now. A folder (or a link to one) refuses the item as
  // the lookup would have, whatever became of its decoding.
  TEntryKind LookAtTargetNow() {
    if (lookedAt_) return existing_;
    lookedAt_ = true;
    existing_ = EntryKindFollowingFolderLinks(nativeTarget_);
    if (existing_ == TEntryKind::Folder) RefuseTarget();
    return existing_;
  }

  // The file as the user knows it: below the target folder.
  const std::u16string& Target() const { return target_; }
  // The file as it is made: in the opened folder.
  const std::string& NativeTarget() const { return nativeTarget_; }
  bool Replacing() const { return existing_ == TEntryKind::FileEntry; }
  bool LookedAt() const { return lookedAt_; }

 private:
  // Opens folderPart below the target as the operation's last folder;
  // messages name it, and the next item compares it, by nativeFolder_.
  void OpenFolder(const std::u16string& folderPart) {
    // A folder opened here is no remembered one: should the file not be
    // made in it, the failure stands (after a rename above all, a retry
    // under the original name would replace the file the user kept).
    folderRemembered_ = false;
    operation_.LastFolderMade.clear();
    std::string refusal;
    operation_.LastFolder =
        TFolderBelow::Open(NativePath(targetFolder_), NativePath(folderPart), refusal);
    if (!operation_.LastFolder.IsOpen())
      throw EZAException::CreateByCodeFmt(neCreateOutputDirectory, host_.ErrorSource(),
                                          {nativeFolder_ + " (" + refusal + ")"});
    operation_.LastFolderMade = nativeFolder_;
    folderPath_ = operation_.LastFolder.Path();
  }

  [[noreturn]] void RefuseTarget() const {
    throw EZAException::CreateByCodeFmt(neCreateOutputFile, host_.ErrorSource(),
                                        {ShownPath(target_)});
  }

  TExtractionHost& host_;
  TOperationState& operation_;
  const std::u16string& targetFolder_;  // ends with a separator
  std::u16string name_;                 // below the target folder
  std::string nativeFolder_;            // the folder last looked up, as messages name it
  std::string folderPath_;              // where the file is made: the opened folder itself
  bool folderRemembered_ = false;
  std::u16string target_;
  std::string nativeTarget_;
  TEntryKind existing_ = TEntryKind::None;
  bool lookedAt_ = true;  // existing_ tells what is at the target
};

// The permission bits an item's file ends with, and where they come from.
struct TItemPermissions {
  int unix;          // the item's own, -1 when it has none
  bool own;          // the item's own are given to the file
  bool carriedOver;  // the replaced file's are given to the file
  int creation;      // to make the file with, -1 for a new file's
};

// The item's own permission bits, when it has them, take the place of the
// replaced file's. A file whose bits are known before it is made is made
// with them, so that giving the item's attributes changes nothing.
TItemPermissions PermissionsFor(const TZAOptions& options, const TDirItem& item,
                                uint32_t attributes, bool replacing) {
  TItemPermissions permissions;
  permissions.unix = UnixPermissionsOf(item.VersionMadeBy, attributes);
  permissions.own = options.SetAttributes && permissions.unix != -1;
  permissions.carriedOver = replacing && !permissions.own;
  permissions.creation = options.SetAttributes && !permissions.carriedOver
                             ? CreationPermissionsOf(attributes, permissions.unix)
                             : -1;
  return permissions;
}

// Decodes the item into its replacement file and puts that in the target's
// place. False when the operation was cancelled or the item skipped: the
// replacement is then dropped and an existing file stays as it was.
bool WriteItemFile(TExtractionHost& host, TOperationState& operation, int32_t index,
                   uint32_t attributes, const TItemPermissions& permissions,
                   TReplacementFile& replacement, ItemFilePlace& place) {
  const TDirItem& item = host.ItemAt(index);
  const TNativeFile file = replacement.Stream().Handle();
  if (permissions.carriedOver) replacement.TakePermissionsOf(place.NativeTarget());
  try {
    host.DecodeItem(index, replacement.Stream());
  } catch (...) {
    place.LookAtTargetNow();
    throw;
  }

  // The DOS stamp, and nothing more exact, sets the time: it is what the
  // if-newer and if-older rules compare, so extracting the same archive again
  // finds the file as old as its item. A refusal leaves the time as it is.
  SetModificationTime(file, item.ModDate, item.ModTime);
  if (host.ExtractionOptions().FlushBuffers && replacement.OnRemovableDrive()) replacement.Flush();
  if (operation.Cancelled || operation.ItemSkipped) return false;
  if (host.ExtractionOptions().SetAttributes)
    replacement.ApplyAttributes(attributes, permissions.unix);
  bool committed = replacement.Commit();
  if (!committed && errno == EEXIST && !place.LookedAt()) {
    // A file found only now is replaced as one found before would have been.
    if (place.LookAtTargetNow() == TEntryKind::FileEntry && !permissions.own) {
      replacement.TakePermissionsOf(place.NativeTarget());
      if (host.ExtractionOptions().SetAttributes)
        replacement.ApplyAttributes(attributes, permissions.unix);
    }
    replacement.ReplaceTarget();
    committed = replacement.Commit();
  }
  if (!committed) {
    operation.OutputFileRefusal = errno;
    throw EZAException::CreateByCodeFmt(neCreateOutputFile, host.ErrorSource(),
                                        {ShownPath(place.Target())});
  }
  return true;
}

}  // namespace

std::u16string ExtractionTargetFolder(const std::u16string& baseDir,
                                      std::u16string& workingFolder) {
  if (workingFolder.empty()) workingFolder = Utf16FromUtf8(CurrentFolder());
  std::u16string targetFolder = baseDir.empty() ? workingFolder : baseDir;
  if (!EndsWithSeparator(targetFolder)) targetFolder += u'/';
  return targetFolder;
}

void ExtractItemToFile(TExtractionHost& host, TOperationState& operation, int32_t index,
                       const std::u16string& fileName, const std::u16string& targetFolder) {
  const TDirItem& item = host.ItemAt(index);
  operation.OutputFileRefusal = 0;
  std::u16string name = fileName;
  uint32_t attributes = item.ExternalAttributes;
  host.ConfirmExtract(name, attributes, item.Comment);

  // Nothing is written outside the target folder, whatever the name says or
  // the handler made of it.
  if (!IsConfinedPath(name))
    throw EZAException::CreateByCodeFmt(neCreateOutputFile, host.ErrorSource(),
                                        {ShownPath(targetFolder + name)});
  ItemFilePlace place(host, operation, targetFolder);
  if (host.ExtractionOptions().CreateDirs)
    place.TakeFolderOf(name);
  else
    place.TakeTargetFolderFor(FileNamePartOf(name));
  if (item.IsFolder()) {
    // A folder never takes the place of data: one whose sizes say it holds
    // data fails, and packed bytes (some writers deflate an empty folder into
    // two) must decode to nothing and pass their checks.
    if (item.IsFolderWithData())
      throw EZAException::CreateByCode(neEntryDataInvalid, host.ErrorSource());
    if (item.PackedSize() != 0) {
      TDiscardingStream nothing;
      host.DecodeItem(index, nothing);
      if (operation.Cancelled || operation.ItemSkipped) return;
    }
    if (host.ExtractionOptions().CreateDirs) place.MakeFolderItem();
    ++operation.WrittenCount;
    return;
  }
  if (!place.SettleFile(item)) return;

  const TItemPermissions permissions =
      PermissionsFor(host.ExtractionOptions(), item, attributes, place.Replacing());
  auto replacement = place.CreateReplacement(permissions.creation);
  // Messages name the target as the user knows it, not the opened folder;
  // the system's reason is kept beside them.
  if (!replacement) {
    const int refusal = errno;
    place.LookAtTargetNow();
    operation.OutputFileRefusal = refusal;
    throw EZAException::CreateByCodeFmt(neCreateOutputFile, host.ErrorSource(),
                                        {ShownPath(place.Target())});
  }
  if (WriteItemFile(host, operation, index, attributes, permissions, *replacement, place))
    ++operation.WrittenCount;
}

}  // namespace za
