// Event dispatch of the archive component: the handler's answer when one is
// assigned, otherwise the default answer, asking the host's prompt where a
// person decides.
#include <algorithm>

#include "archive/archiver.h"
#include "archive/crypto/crypto_backend.h"
#include "archive/errors.h"
#include "archive/os/unicode.h"

namespace za {
namespace {

std::u16string WithBackslashes(std::u16string name) {
  std::replace(name.begin(), name.end(), u'/', u'\\');
  return name;
}

// The failure that closes the application when no person can answer: the
// reader's multi-volume "request cancelled" code.
constexpr int32_t kVolumeRequestCancelled = neVolumeOpenAborted;

}  // namespace

void TZABaseArchiver::DoOverallProgress(TZAProcessOperation Operation,
                                        TZAProgressPhase ProgressPhase, double Progress,
                                        bool& Cancel) {
  Cancel = false;
  if (OnOverallProgress) OnOverallProgress(this, Progress, Operation, ProgressPhase, Cancel);
}

void TZABaseArchiver::DoFileProgress(const std::u16string& FileName, TZAProcessOperation Operation,
                                     double Progress, TZAProgressPhase ProgressPhase,
                                     bool& Cancel) {
  Cancel = false;
  if (OnFileProgress)
    OnFileProgress(this, WithBackslashes(FileName), Progress, Operation, ProgressPhase, Cancel);
}

void TZABaseArchiver::DoCopyTempFileProgress(double Progress, TZAProgressPhase ProgressPhase,
                                             bool& Cancel) {
  Cancel = false;
  if (OnCopyTempFileProgress) OnCopyTempFileProgress(this, Progress, ProgressPhase, Cancel);
}

void TZABaseArchiver::DoConfirmOverwrite(const std::u16string& SourceFileName,
                                         std::u16string& DestFileName, bool& Confirm) {
  if (OnConfirmOverwrite) {
    OnConfirmOverwrite(this, SourceFileName, DestFileName, Confirm);
    return;
  }
  const std::string text =
      FormatMessage("Overwrite file \"%s\" with \"%s\"",
                    {Utf8FromUtf16(DestFileName), Utf8FromUtf16(SourceFileName)});
  switch (Prompt().Confirm(
      text, {TMsgButton::Yes, TMsgButton::No, TMsgButton::NoToAll, TMsgButton::YesToAll})) {
    case TModalResult::Yes:
      Confirm = true;
      break;
    case TModalResult::NoToAll:
      Confirm = false;
      Options.OverwriteMode = omNever;
      break;
    case TModalResult::YesToAll:
      Confirm = true;
      Options.OverwriteMode = omAlways;
      break;
    default:
      Confirm = false;
      break;
  }
}

void TZABaseArchiver::DoConfirmProcessFile(const std::u16string& FileName,
                                           TZAProcessOperation Operation, bool& Confirm) {
  Confirm = true;
  if (OnConfirmProcessFile) OnConfirmProcessFile(this, FileName, Operation, Confirm);
}

void TZABaseArchiver::DoPassword(const std::u16string& FileName, std::string& NewPassword,
                                 bool& SkipFile) {
  if (OnPassword) {
    OnPassword(this, FileName, NewPassword, SkipFile);
    return;
  }
  std::string entered;
  if (Prompt().AskPassword(Utf8FromUtf16(FileName), entered)) {
    NewPassword = entered;
    SkipFile = false;
  } else {
    SkipFile = true;
  }
  // The typed text lives on only in the component's Password.
  SecureWipe(entered.data(), entered.size());
}

void TZABaseArchiver::DoProcessFileFailure(const std::u16string& FileName,
                                           TZAProcessOperation Operation, int32_t NativeError,
                                           int32_t ErrorCode, const std::u16string& ErrorMessage,
                                           TZAAction& Action) {
  Action = fxaIgnore;
  if (OnProcessFileFailure) {
    OnProcessFileFailure(this, FileName, Operation, NativeError, ErrorCode, ErrorMessage, Action);
    return;
  }
  if (NativeError == kVolumeRequestCancelled) {
    Action = fxaAbort;
    return;
  }
  TModalResult answer;
  if (NativeError == neFileNameTooLong) {
    answer = Prompt().Confirm(Utf8FromUtf16(ErrorMessage), {TMsgButton::Abort, TMsgButton::Ignore});
  } else {
    const std::string text = FormatMessage("%s. File processing error, possibly disk is full",
                                           {Utf8FromUtf16(ErrorMessage)});
    answer = Prompt().Confirm(text, {TMsgButton::Abort, TMsgButton::Retry, TMsgButton::Ignore});
  }
  Action = answer == TModalResult::Retry    ? fxaRetry
           : answer == TModalResult::Ignore ? fxaIgnore
                                            : fxaAbort;
}

void TZABaseArchiver::DoRequestBlankVolume(int32_t VolumeNumber, std::u16string& VolumeFileName,
                                           bool& Cancel) {
  if (OnRequestBlankVolume) OnRequestBlankVolume(this, VolumeNumber, VolumeFileName, Cancel);
}

void TZABaseArchiver::DoRequestFirstVolume(std::u16string& VolumeFileName, bool& Cancel) {
  if (OnRequestFirstVolume) OnRequestFirstVolume(this, VolumeFileName, Cancel);
}

void TZABaseArchiver::DoRequestLastVolume(std::u16string& VolumeFileName, bool& Cancel) {
  if (OnRequestLastVolume) OnRequestLastVolume(this, VolumeFileName, Cancel);
}

void TZABaseArchiver::DoRequestMiddleVolume(int32_t VolumeNumber, std::u16string& VolumeFileName,
                                            bool& Cancel) {
  if (OnRequestMiddleVolume) OnRequestMiddleVolume(this, VolumeNumber, VolumeFileName, Cancel);
}

void TZABaseArchiver::DoDiskFull(int32_t VolumeNumber, const std::u16string& VolumeFileName,
                                 bool& Cancel) {
  if (OnDiskFull) {
    Cancel = false;
    OnDiskFull(this, VolumeNumber + 1, VolumeFileName, Cancel);
    return;
  }
  // Asking for another disk belongs to spanned archives, which are not read.
  Cancel = true;
}

void TZABaseArchiver::DoStoreFile(std::u16string& FileName, uint32_t& FileAttr,
                                  std::string& Comment, const std::u16string& OriginalFileName) {
  if (OnStoreFile) OnStoreFile(this, FileName, FileAttr, Comment, OriginalFileName);
}

void TZABaseArchiver::DoExtractFile(std::u16string& FileName, uint32_t& FileAttr,
                                    const std::string& Comment) {
  FileName = WithBackslashes(FileName);
  if (OnExtractFile) OnExtractFile(this, FileName, FileAttr, Comment);
}

}  // namespace za
