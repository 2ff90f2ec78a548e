// The component's extraction: the item loop over the selected items, and
// one item decoded into a stream.
#include <mutex>

#include "archive/archiver.h"
#include "archive/component_decode_target.h"
#include "archive/component_hosts.h"
#include "archive/crypto/item_decryption.h"
#include "archive/errors.h"
#include "archive/extraction/extract.h"
#include "archive/format/dir_manager.h"
#include "archive/os/unicode.h"
#include "archive/process_lock.h"
#include "archive/selection/item_filter.h"

namespace za {
namespace {

constexpr double kNoProgress = 0.0;
constexpr double kFullProgress = 100.0;

// Marks the item loop as running for as long as it lasts, however it ends;
// a loop a handler runs inside another leaves the outer one's mark.
class TItemLoopMark {
 public:
  explicit TItemLoopMark(TOperationState& operation)
      : operation_(operation), outer_(operation.ItemLoopRunning) {
    operation_.DecodeBuffers.Block().Forget();
    operation_.ItemLoopRunning = true;
  }
  ~TItemLoopMark() {
    operation_.ItemLoopRunning = outer_;
    operation_.DecodeBuffers.Block().Forget();
  }
  TItemLoopMark(const TItemLoopMark&) = delete;
  TItemLoopMark& operator=(const TItemLoopMark&) = delete;

 private:
  TOperationState& operation_;
  const bool outer_;
};

}  // namespace

void TZABaseArchiver::ExtractByMask(const std::u16string& fileMask, int32_t searchAttr,
                                    const std::u16string& exclusionMask) {
  if (!OpenFlag) throw EZAException::CreateByCode(neNotOpen, this);
  SelectByMask(fileMask, searchAttr, exclusionMask);
  ProcessSelectedItems(poExtract);
}

void TZABaseArchiver::ProcessSelectedItems(TZAProcessOperation operation) {
  std::lock_guard<std::recursive_mutex> lock(ArchiveProcessLock());
  const TItemLoopMark loopMark(operation_);
  operation_.BeginItemLoop();
  TZADirArray* items = DirManager ? &DirManager->Items() : nullptr;
  const int32_t itemCount = items ? items->Count() : 0;
  for (int32_t i = 0; i < itemCount; ++i)
    if (items->ItemAt(i).Selected) ++operation_.SelectedCount;

  bool cancel = false;
  DoOverallProgress(operation, ppStart, kNoProgress, cancel);
  operation_.Cancelled = cancel;
  if (operation_.Cancelled) return;

  for (int32_t i = 0; i < itemCount; ++i) {
    TDirItem& item = items->ItemAt(i);
    if (!item.Selected) continue;
    item.CurrentOperation = operation;
    operation_.CurrentItemIndex = i;
    if (!ProcessItem(i, operation, cancel)) break;
  }

  DoOverallProgress(operation, ppEnd, kFullProgress, cancel);
  if (cancel) operation_.Cancelled = true;
  // The last folder is held open only while items may come into it: on
  // Windows an open folder can be neither renamed nor removed.
  operation_.ForgetLastFolder();
}

bool TZABaseArchiver::ProcessItem(int32_t index, TZAProcessOperation operation, bool& cancel) {
  const TDirItem& item = DirManager->Items().ItemAt(index);
  for (;;) {
    TZAAction action = fxaIgnore;
    std::u16string fileName;
    try {
      fileName = WithBackslashes(item.Name);
      return ProcessItemOnce(index, fileName, operation, cancel);
    } catch (const EZAException& e) {
      DoProcessFileFailure(fileName, operation, e.NativeError(), e.ErrorCode(),
                           Utf16FromUtf8(e.what()), action);
      if (action != fxaRetry) return action != fxaAbort;
    }
  }
}

bool TZABaseArchiver::ProcessItemOnce(int32_t index, const std::u16string& fileName,
                                      TZAProcessOperation operation, bool& cancel) {
  bool confirm = true;
  DoConfirmProcessFile(fileName, operation, confirm);
  if (!confirm) return true;
  const std::u16string targetFolder = ExtractionTargetFolder(BaseDir, operation_.WorkingFolder);

  const std::u16string name = DirManager->Items().ItemAt(index).Name.Str();
  if (!ReportItemProgress(name, operation, kNoProgress, ppStart, cancel)) return false;
  if (operation == poTest) {
    TDiscardingStream discarded;
    ExtractItemToStream(index, discarded);
  } else {
    TComponentExtractionHost host(*this);
    ExtractItemToFile(host, operation_, index, fileName, targetFolder);
  }
  if (!ReportItemProgress(name, operation, kFullProgress, ppEnd, cancel)) return false;
  ++operation_.ProcessedCount;
  return true;
}

bool TZABaseArchiver::ReportItemProgress(const std::u16string& name, TZAProcessOperation operation,
                                         double progress, TZAProgressPhase phase, bool& cancel) {
  DoFileProgress(name, operation, progress, phase, cancel);
  if (cancel) operation_.Cancelled = true;
  return !operation_.Cancelled;
}

void TZABaseArchiver::ExtractItemToStream(int32_t index, TStream& out) {
  if (!DirManager || !ArchiveStream || index < 0 || index >= DirManager->Items().Count())
    throw EZAException::CreateByCode(neExtractIndex, this);
  const TDirItem& item = DirManager->Items().ItemAt(index);
  // In the item loop the flag is clear here already.
  operation_.Cancelled = false;
  operation_.ItemSkipped = false;
  // A folder has no content to give: its data, should it hold any, is no
  // part of the folder, and an item that is both fails as damaged does.
  if (item.IsFolderWithData() && !ExtractCorruptedFiles)
    throw EZAException::CreateByCode(neEntryDataInvalid, this);
  ArchiveStream->Seek(static_cast<int64_t>(item.HeaderOffset()));
  if (!operation_.ItemLoopRunning) operation_.DecodeBuffers.Block().Forget();
  TComponentPasswordSource passwords(*this);
  TItemDecryption decryption(passwords, item);
  TComponentDecodeTarget target(*this, operation_, out, item);
  const TItemDecodeRules rules{DirManager->CentralDirStart, ExtractCorruptedFiles};
  const bool passed =
      DecodeItem(*ArchiveStream, item, &decryption, operation_.DecodeBuffers, target, rules);
  operation_.ItemSkipped = decryption.Skipped();
  if (!passed && !operation_.Cancelled && !ExtractCorruptedFiles && !operation_.ItemSkipped)
    throw EZAException::CreateByCode(neEntryDataInvalid, this);
}

}  // namespace za
