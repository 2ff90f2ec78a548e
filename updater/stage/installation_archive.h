#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "archive/archiver.h"
#include "updater/platform/file_system.h"
#include "updater/stage/answer_note.h"
#include "updater/stage/item_not_installed.h"

namespace tervane {

// An item's name as the updater keys it: UTF-8, "/" separated (names arrive
// with "/" or "\\" depending on the event).
std::string itemKey(const std::u16string& name);

// The archive component `za` as the updater uses it: the reader's own
// questions (the one about a failed item in the updater's words, naming the
// item), and a note of each item's fate, so that the updater can tell a
// complete installation from an incomplete one; and a note of what the user
// answered, item by item.
class InstallationArchive : public za::TZipArchive {
 public:
  explicit InstallationArchive(AnswerNote noteAnswer = {}) : noteAnswer_(std::move(noteAnswer)) {}

  // The selected items that were not written, in directory order; call
  // before Close.
  std::vector<ItemNotInstalled> ItemsNotInstalled() const;
  // The identity of each file written, by item name ("/" separated), taken
  // as soon as the reader had put it in place below BaseDir.
  const std::map<std::string, FileIdentity>& WrittenFiles() const { return written_; }

  void DoFileProgress(const std::u16string& FileName, za::TZAProcessOperation Operation,
                      double Progress, za::TZAProgressPhase ProgressPhase, bool& Cancel) override;
  void DoDiskFull(int32_t VolumeNumber, const std::u16string& VolumeFileName,
                  bool& Cancel) override;
  void DoPassword(const std::u16string& FileName, std::string& NewPassword,
                  bool& SkipFile) override;
  void DoProcessFileFailure(const std::u16string& FileName, za::TZAProcessOperation Operation,
                            int32_t NativeError, int32_t ErrorCode,
                            const std::u16string& ErrorMessage, za::TZAAction& Action) override;

 private:
  void noteAnswer(const std::string& line) const;

  AnswerNote noteAnswer_;
  std::string current_;                        // the item being extracted
  std::string passedOver_;                     // why the current item was not written
  bool passwordRefused_ = false;               // a password request was cancelled
  std::string passwordGivenFor_;               // the item of the last password typed
  std::set<std::string> installed_;            // items written in full
  std::map<std::string, std::string> reason_;  // why an item was not written
  std::map<std::string, FileIdentity> written_;
};

}  // namespace tervane
