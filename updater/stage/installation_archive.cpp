// The release archive as it is staged: which items were written, and why the others were not.
#include "updater/stage/installation_archive.h"

#include <algorithm>

#include "archive/item_view.h"
#include "archive/text_encoding.h"
#include "updater/common/texts.h"
#include "updater/stage/item_failure_question.h"

namespace tervane {

std::string itemKey(const std::u16string& name) {
  std::string key = za::Utf8FromUtf16(name);
  std::replace(key.begin(), key.end(), '\\', '/');
  return key;
}

void InstallationArchive::DoFileProgress(const std::u16string& FileName,
                                         za::TZAProcessOperation Operation, double Progress,
                                         za::TZAProgressPhase ProgressPhase, bool& Cancel) {
  za::TZipArchive::DoFileProgress(FileName, Operation, Progress, ProgressPhase, Cancel);
  if (ProgressPhase == za::ppStart) {
    current_ = itemKey(FileName);
    passedOver_.clear();
  } else if (ProgressPhase == za::ppEnd) {
    // An item whose writing was cancelled ends too, but its file was never
    // put in place.
    if (passedOver_.empty() && OperationCancelled()) passedOver_ = texts::kItemNotReached;
    if (passedOver_.empty()) {
      installed_.insert(current_);
      reason_.erase(current_);
      std::string base = za::Utf8FromUtf16(BaseDir);
      if (!base.empty() && base.back() != '/' && base.back() != '\\') base += '/';
      FileIdentity identity;
      if (fileIdentityOf(base + current_, identity)) written_[current_] = identity;
    } else {
      reason_[current_] = passedOver_;
    }
  }
}

void InstallationArchive::DoDiskFull(int32_t VolumeNumber, const std::u16string& VolumeFileName,
                                     bool& Cancel) {
  za::TZipArchive::DoDiskFull(VolumeNumber, VolumeFileName, Cancel);
  if (Cancel) passedOver_ = texts::kItemDiskFull;
}

void InstallationArchive::DoPassword(const std::u16string& FileName, std::string& NewPassword,
                                     bool& SkipFile) {
  const std::string item = itemKey(FileName);
  // One item left out already keeps the release from being installed: once
  // the user has cancelled, the other encrypted items are not asked for.
  if (passwordRefused_) {
    SkipFile = true;
    noteAnswer(texts::kLogPasswordFor + item + "\": " + texts::kLogPasswordNotAsked);
  } else {
    // The reader asks for the same item again only when the password typed
    // did not fit it.
    const bool again = item == passwordGivenFor_;
    za::TZipArchive::DoPassword(FileName, NewPassword, SkipFile);
    noteAnswer(texts::kLogPasswordFor + item + "\"" + (again ? texts::kLogPasswordAgain : "") +
               ": " + (SkipFile ? texts::kLogPasswordNotGiven : texts::kLogPasswordGiven));
    passwordGivenFor_ = SkipFile ? std::string() : item;
  }
  if (!SkipFile) return;
  passwordRefused_ = true;
  passedOver_ = texts::kItemSkipped;
}

void InstallationArchive::DoProcessFileFailure(const std::u16string& FileName,
                                               za::TZAProcessOperation Operation,
                                               int32_t NativeError, int32_t ErrorCode,
                                               const std::u16string& ErrorMessage,
                                               za::TZAAction& Action) {
  // The reader asks through this archive's prompts: for this one question
  // they are the updater's words, which name the item.
  const std::string item = itemKey(FileName);
  const std::string cause = za::Utf8FromUtf16(ErrorMessage);
  za::TZAPrompt& asked = Prompt();
  ItemFailureQuestion question(asked, item, cause);
  SetPrompt(&question);
  try {
    za::TZipArchive::DoProcessFileFailure(FileName, Operation, NativeError, ErrorCode, ErrorMessage,
                                          Action);
  } catch (...) {
    SetPrompt(&asked);
    throw;
  }
  SetPrompt(&asked);
  reason_[item] = cause;
  if (question.asked()) {
    const char* answer = Action == za::fxaRetry    ? texts::kButtonRetry
                         : Action == za::fxaIgnore ? texts::kButtonIgnore
                                                   : texts::kButtonAbort;
    noteAnswer(texts::kItemFailedBefore + item + texts::kLogItemFailedCause + cause +
               texts::kLogAnswer + answer);
  }
}

void InstallationArchive::noteAnswer(const std::string& line) const {
  if (noteAnswer_) noteAnswer_(line);
}

std::vector<ItemNotInstalled> InstallationArchive::ItemsNotInstalled() const {
  std::vector<ItemNotInstalled> missing;
  for (int32_t i = 0; i < za::ItemCount(*this); ++i) {
    const za::TZAItemView item = za::ItemViewAt(*this, i);
    if (!item.Selected) continue;
    const std::string key = itemKey(item.Name);
    if (installed_.count(key) > 0) continue;
    const auto found = reason_.find(key);
    missing.push_back({key, found == reason_.end() ? texts::kItemNotReached : found->second});
  }
  return missing;
}

}  // namespace tervane
