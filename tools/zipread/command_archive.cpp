/*
 * Adapts the archive reader to test and extract: the reader calls the Do hooks as it goes through
 * items, and each override answers from the command-line settings or the terminal prompt, then
 * reports items that did not end as hoped. Hooks share per-item state: DoFileProgress resets
 * writtenBefore_ and skipCause_ at an item's start, DoPassword fills skipCause_, and the end phase
 * compares written counts to find a kept file. problems_ accumulates reported items, stops and
 * full disks, read back through Problems().
 */
#include "tools/zipread/command_archive.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "archive/decoding/decode_stages.h"
#include "archive/errors.h"
#include "archive/format/dir_manager.h"
#include "archive/os/files.h"
#include "archive/os/unicode.h"
#include "tools/zipread/display_name.h"
#include "tools/zipread/file_system.h"
#include "tools/zipread/item_failure_causes.h"
#include "tools/zipread/refused_paths.h"

namespace zipread {
namespace {

// Why an error ended the whole item loop, in plain words; empty when the
// error's own text says it.
std::string StopCause(const std::exception& error) {
  // Only these two exception types get front-end words; any other error is shown by its what()
  // text alone in ReportStop.
  if (dynamic_cast<const za::EReadError*>(&error))
    return "the archive is cut short: the item's headers cannot be read whole";
  if (dynamic_cast<const std::bad_alloc*>(&error)) return "out of memory";
  return {};
}

}  // namespace

CommandArchive::CommandArchive(Settings settings, TerminalPrompt& prompt)
    : settings_(std::move(settings)), prompt_(prompt) {}

const za::TDirItem* CommandArchive::CurrentItem() const {
  // The directory manager is tested for null and the index against both ends, so callers get null
  // rather than an out-of-range item; every caller here tests the result.
  if (!DirManager || CurrentItemIndex() < 0 || CurrentItemIndex() >= DirManager->Items().Count())
    return nullptr;
  return &DirManager->Items().ItemAt(CurrentItemIndex());
}

void CommandArchive::DoFileProgress(const std::u16string& FileName,
                                    za::TZAProcessOperation Operation, double Progress,
                                    za::TZAProgressPhase ProgressPhase, bool& Cancel) {
  // The base hook runs first, and Cancel is left as it sets it.
  za::TZipArchive::DoFileProgress(FileName, Operation, Progress, ProgressPhase, Cancel);
  // At an item's start the written count is saved and the skip cause cleared, so the end phase can
  // tell whether this item added a file and why it was skipped.
  if (ProgressPhase == za::ppStart) {
    if (Operation == za::poTest) ++tested_;
    writtenBefore_ = WrittenCount();
    skipCause_.clear();
    return;
  }
  // A cancelled item was reported where it was cancelled (a full disk).
  if (ProgressPhase != za::ppEnd || OperationCancelled()) return;
  if (ItemSkipped()) {
    ReportItem(Operation, FileName,
               skipCause_.empty() ? "skipped at the password request" : skipCause_);
  } else if (Operation == za::poTest) {
    // quiet hides only passing items; failures still go through ReportItem.
    if (!settings_.quiet) std::printf("OK %s\n", DisplayName(FileName).c_str());
  } else if (WrittenCount() == writtenBefore_) {
    // Decoded items are always written or failed: this one met an existing
    // file that the overwrite rules keep.
    ReportItem(Operation, FileName, KeptCause());
  }
}

void CommandArchive::DoConfirmOverwrite(const std::u16string& SourceFileName,
                                        std::u16string& DestFileName, bool& Confirm) {
  using Answer = TerminalPrompt::ReplaceAnswer;
  // The target is the output folder followed by the item's name; a new name
  // is taken below the same folder.
  const std::u16string folder = DestFileName.substr(
      0, DestFileName.size() - std::min(DestFileName.size(), SourceFileName.size()));
  // Only Rename stays in the loop; it repeats until a usable name is free or is asked about in
  // turn. Example: DestFileName "out/a/b.txt" with SourceFileName "a/b.txt" gives folder "out/",
  // so a typed "c.txt" targets "out/c.txt".
  for (;;) {
    switch (prompt_.AskReplace(DisplayName(DestFileName))) {
      case Answer::Yes:
        Confirm = true;
        return;
      case Answer::No:
        Confirm = false;
        return;
      case Answer::All:
        Confirm = true;
        // All and None also store the answer in Options.OverwriteMode for the items that follow.
        Options.OverwriteMode = za::omAlways;
        return;
      case Answer::None:
        Confirm = false;
        Options.OverwriteMode = za::omNever;
        return;
      case Answer::Rename:
        break;
    }
    std::string newName;
    // A false answer from AskNewName keeps the existing file instead of asking again.
    if (!prompt_.AskNewName(newName)) {
      Confirm = false;
      return;
    }
    const std::u16string name = za::Utf16FromUtf8(newName);
    // A name the refusal rules reject is reported and asked for again before any path is built
    // from it.
    if (const std::string refused = RefusedNameCause(name); !refused.empty()) {
      Say(newName + ": " + refused);
      continue;
    }
    // A folder cannot take the item: the name is asked for again.
    const PathKind kind = KindOfPath(za::NativePath(folder + name));
    // An empty name or a trailing separator cannot name a file, and a folder, or a link to one, is
    // never taken as the target.
    if (name.empty() || name.back() == u'/' || name.back() == u'\\' || kind == PathKind::Folder ||
        kind == PathKind::LinkToFolder) {
      Say(newName + ": a folder, not a file name");
      continue;
    }
    DestFileName = folder + name;
    // A new name that is taken too is asked about in turn.
    if (kind != PathKind::File) {
      Confirm = true;
      return;
    }
  }
}

void CommandArchive::DoPassword(const std::u16string& FileName, std::string& NewPassword,
                                bool& SkipFile) {
  // No password opens strong encryption: nobody is asked for one.
  if (const za::TDirItem* item = CurrentItem(); item && UsesStrongEncryption(*item)) {
    SkipFile = true;
    skipCause_ = "its strong encryption is not supported";
    return;
  }
  // The base hook decides SkipFile; the cause recorded then depends on whether a person could have
  // answered, or a password file was given and so was wrong.
  za::TZipArchive::DoPassword(FileName, NewPassword, SkipFile);
  if (!SkipFile) return;
  if (prompt_.CanAsk()) {
    skipCause_ = "skipped at the password request";
  } else if (settings_.passwordGiven) {
    skipCause_ = "wrong password";
  } else {
    skipCause_ = "it is encrypted: give its password with --password-file";
  }
}

void CommandArchive::DoProcessFileFailure(const std::u16string& FileName,
                                          za::TZAProcessOperation Operation, int32_t NativeError,
                                          int32_t, const std::u16string& ErrorMessage,
                                          za::TZAAction& Action) {
  const std::string why = FailureText(FileName, NativeError, za::Utf8FromUtf16(ErrorMessage));
  // Only an interactive extract asks Abort, Retry or Ignore; a test or a non-interactive run
  // reports the failure and goes on with Ignore.
  if (Operation == za::poExtract && settings_.interactive) {
    const za::TModalResult answer =
        Prompt().Confirm(DisplayName(FileName) + ": " + why,
                         {za::TMsgButton::Abort, za::TMsgButton::Retry, za::TMsgButton::Ignore});
    // Any answer other than Retry or Ignore aborts.
    Action = answer == za::TModalResult::Retry    ? za::fxaRetry
             : answer == za::TModalResult::Ignore ? za::fxaIgnore
                                                  : za::fxaAbort;
    if (Action != za::fxaRetry) ++problems_;  // a retry is counted if it fails again
    return;
  }
  ReportItem(Operation, FileName, why);
  Action = za::fxaIgnore;
}

void CommandArchive::DoDiskFull(int32_t VolumeNumber, const std::u16string& VolumeFileName,
                                bool& Cancel) {
  // Asked right after the write that came up short: errno still says why.
  const int error = errno;
  // The base hook decides Cancel; only a cancelled write is counted and reported here, which is
  // why the end phase of DoFileProgress passes over cancelled items.
  za::TZipArchive::DoDiskFull(VolumeNumber, VolumeFileName, Cancel);
  if (!Cancel) return;
  ++problems_;
  const za::TDirItem* item = CurrentItem();
  Say((item ? DisplayName(item->Name) + ": " : std::string()) + WriteFailureCause(error) +
      "; extraction stopped");
}

void CommandArchive::ReportStop(const std::exception& error) {
  ++problems_;
  const za::TDirItem* item = CurrentItem();
  const std::string cause = StopCause(error);
  std::string text = settings_.archivePath + ": ";
  if (item) text += DisplayName(item->Name) + ": ";
  // Example: archive "a.zip" stopped at item "x/y" by a read error gives "a.zip: x/y: the archive
  // is cut short: the item's headers cannot be read whole (reader text)", then the stop words.
  text += cause.empty() ? error.what() : cause + " (" + error.what() + ")";
  const bool testing = item && item->CurrentOperation == za::poTest;
  Say(text + (testing ? "; testing stopped" : "; extraction stopped"));
}

std::string CommandArchive::FailureText(const std::u16string& fileName, int32_t nativeError,
                                        const std::string& readerMessage) const {
  const za::TDirItem* item = CurrentItem();
  std::string cause;
  // Only neEntryDataInvalid with a current item, Deflate64 and the two output-creation codes get
  // front-end words; any other code returns the reader's message alone.
  if (nativeError == za::neEntryDataInvalid && item) {
    cause = DataFailureCause(*item);
  } else if (nativeError == za::neDeflate64) {
    cause = UnsupportedMethodCause(za::kMethodDeflate64);
  } else if (nativeError == za::neCreateOutputFile || nativeError == za::neCreateOutputDirectory) {
    cause = RefusedNameCause(fileName);
    // For a name the refusal rules accept, an obstacle on disk is looked for next, then the error
    // number OutputFileRefusal holds, and last generic words, so the most specific cause wins.
    if (cause.empty() && item)
      cause = ObstacleCause(settings_.outputFolder, fileName, item->IsFolder(), Options.CreateDirs);
    if (cause.empty() && nativeError == za::neCreateOutputFile && OutputFileRefusal() != 0)
      cause = std::string("the file cannot be created: ") + std::strerror(OutputFileRefusal());
    if (cause.empty())
      cause = nativeError == za::neCreateOutputFile ? "the file cannot be created"
                                                    : "its folder cannot be made";
  }
  return cause.empty() ? readerMessage : cause + " (" + readerMessage + ")";
}

std::string CommandArchive::KeptCause() const {
  // The words follow settings_.overwrite, the mode given on the command line, not
  // Options.OverwriteMode, which an All or None answer may have changed; omAlways falls through to
  // the plain words.
  switch (settings_.overwrite) {
    case za::omNever:
      return "kept the existing file (--overwrite never)";
    case za::omPrompt:
      return settings_.interactive
                 ? "kept the existing file, as answered"
                 : "kept the existing file: no terminal to ask (--overwrite always replaces it)";
    case za::omIfNewer:
      return "kept the existing file, which is not older than the item (--overwrite if-newer)";
    case za::omIfOlder:
      return "kept the existing file, which is not newer than the item (--overwrite if-older)";
    case za::omAlways:
      break;
  }
  return "kept the existing file";
}

void CommandArchive::ReportItem(za::TZAProcessOperation operation, const std::u16string& name,
                                const std::string& why) {
  // Each reported item is counted, whichever stream its line goes to.
  ++problems_;
  if (operation == za::poTest) {
    std::printf("FAILED %s: %s\n", DisplayName(name).c_str(), why.c_str());
  } else {
    Say(DisplayName(name) + ": " + why);
  }
}

void CommandArchive::Say(const std::string& text) {
  if (bar_) bar_->BreakLine();
  std::fprintf(stderr, "zipread: %s\n", text.c_str());
}

}  // namespace zipread
