#pragma once

#include <exception>
#include <string>

#include "archive/archiver.h"
#include "archive/format/dir_item.h"
#include "tools/zipread/progress_bar.h"
#include "tools/zipread/terminal_prompt.h"

namespace zipread {

// The archive component of "test" and "extract". It answers the reader's
// questions as the command line asks, and reports each item that failed,
// was skipped or was kept, with its name and why: "FAILED NAME: why" on
// standard output when testing, "zipread: NAME: why" on standard error when
// extracting. The reader's own message follows the front end's words in
// parentheses.
class CommandArchive : public za::TZipArchive {
 public:
  struct Settings {
    std::string archivePath;     // as given on the command line
    bool passwordGiven = false;  // a password file was given
    bool interactive = false;    // failures and overwrites are asked on the terminal
    za::TZAOverwriteMode overwrite = za::omPrompt;  // as the command line asks
    std::string outputFolder;                       // native; extract only
    bool quiet = false;                             // test: no line for an item that passed
  };

  // The prompt must outlive the component.
  CommandArchive(Settings settings, TerminalPrompt& prompt);

  // The bar on standard error whose line a message ends first; not owned.
  void SetProgressBar(ProgressBar* bar) { bar_ = bar; }
  // Items that failed, were skipped or kept, and full disks met, so far.
  int Problems() const { return problems_; }
  // Items whose test has started, so far.
  int Tested() const { return tested_; }
  // Reports the error that ended the item loop, with the archive and the item
  // the loop was at.
  void ReportStop(const std::exception& error);

  void DoFileProgress(const std::u16string& FileName, za::TZAProcessOperation Operation,
                      double Progress, za::TZAProgressPhase ProgressPhase, bool& Cancel) override;
  // An existing file: asked on the terminal with unzip's choices.
  void DoConfirmOverwrite(const std::u16string& SourceFileName, std::u16string& DestFileName,
                          bool& Confirm) override;
  void DoPassword(const std::u16string& FileName, std::string& NewPassword,
                  bool& SkipFile) override;
  void DoProcessFileFailure(const std::u16string& FileName, za::TZAProcessOperation Operation,
                            int32_t NativeError, int32_t ErrorCode,
                            const std::u16string& ErrorMessage, za::TZAAction& Action) override;
  void DoDiskFull(int32_t VolumeNumber, const std::u16string& VolumeFileName,
                  bool& Cancel) override;

 private:
  const za::TDirItem* CurrentItem() const;
  // The words for an item failure: the front end's cause, then the reader's message.
  std::string FailureText(const std::u16string& fileName, int32_t nativeError,
                          const std::string& readerMessage) const;
  std::string KeptCause() const;
  // One line about an item: stdout when testing, stderr when extracting.
  void ReportItem(za::TZAProcessOperation operation, const std::u16string& name,
                  const std::string& why);
  // One line on stderr, after "zipread: ".
  void Say(const std::string& text);

  Settings settings_;
  TerminalPrompt& prompt_;
  ProgressBar* bar_ = nullptr;
  int problems_ = 0;
  int tested_ = 0;
  int32_t writtenBefore_ = 0;  // WrittenCount when the current item started
  std::string skipCause_;      // why the current item was skipped at the password request
};

}  // namespace zipread
