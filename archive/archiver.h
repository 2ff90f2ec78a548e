#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "archive/component.h"
#include "archive/events.h"
#include "archive/operation_state.h"
#include "archive/options.h"
#include "archive/prompt.h"
#include "archive/selection/archive_item.h"
#include "archive/stream.h"
#include "archive/types.h"

namespace za {

class TZADirManager;
struct TDirectoryOptions;

// The archive component: settings, events, and the open archive (its file
// stream and its directory). Not safe for concurrent use.
class TZABaseArchiver : public TComponent {
 public:
  TZABaseArchiver();
  ~TZABaseArchiver() override;
  TZABaseArchiver(const TZABaseArchiver&) = delete;
  TZABaseArchiver& operator=(const TZABaseArchiver&) = delete;

  // ---- Opening and closing ----

  // Opens the archive named by FileName: read-write when the file allows it,
  // else read-only; a missing file is created (empty) at once. Raises
  // EZAException (neOpenBlankName, neScanInvalidArchive, neZip64DirEndMissing,
  // ...), EFOpenError/EFCreateError or EReadError; a failure leaves it closed.
  void Open();
  // Opens FileName with the given file mode (fmCreate, fmOpenReadWriteDenyWrite,
  // fmOpenReadDenyNone). Raises neOpenModeBlankName, neArchiveNotFound for a
  // missing file (other than with fmCreate), then as Open.
  void OpenWithMode(uint16_t mode);
  // Closes the archive (writing the end record of a new, empty one) and
  // releases the stream and the directory. Never raises.
  void Close();
  bool Active() const { return OpenFlag; }

  // ---- Extraction ----

  // Extracts the items matching fileMask and searchAttr, and not exclusionMask,
  // below BaseDir. Raises neNotOpen; item failures go to
  // DoProcessFileFailure.
  void ExtractByMask(const std::u16string& fileMask, int32_t searchAttr,
                     const std::u16string& exclusionMask);
  // Extracts (poExtract) or tests (poTest) every selected item in turn.
  void ProcessSelectedItems(TZAProcessOperation operation);
  // Decodes item index into out at its position. A lone call starts
  // uncancelled. Raises neExtractIndex, neEntryDataInvalid, neDeflate64.
  void ExtractItemToStream(int32_t index, TStream& out);

  // The last operation, until the next one starts.
  int32_t SelectedCount() const { return operation_.SelectedCount; }
  int32_t ProcessedCount() const { return operation_.ProcessedCount; }
  bool OperationCancelled() const { return operation_.Cancelled; }
  // The password request chose to skip the item decoded last.
  bool ItemSkipped() const { return operation_.ItemSkipped; }
  // Files and folders the last extraction wrote.
  int32_t WrittenCount() const { return operation_.WrittenCount; }
  // The item whose turn it is, or was last, in the item loop.
  int32_t CurrentItemIndex() const { return operation_.CurrentItemIndex; }
  // Why the item's file could not be made or given its name (an errno
  // value); 0 when it was, or failed otherwise.
  int OutputFileRefusal() const { return operation_.OutputFileRefusal; }
  // Where items go when BaseDir is empty: the current folder when first
  // needed, never read again.
  const std::u16string& WorkingFolder() const { return operation_.WorkingFolder; }

  // ---- Selection ----

  // Sets Selected on exactly the matching items.
  void SelectByMask(const std::u16string& fileMask, int32_t searchAttr,
                    const std::u16string& exclusionMask);
  bool FindFirstItem(const std::u16string& mask, TZAArchiveItem& item, int32_t searchAttr,
                     const std::u16string& exclusionMask);
  bool FindNextItem(TZAArchiveItem& item);

  // ---- Published properties with rules of their own ----

  TZACompressionLevel CompressionLevel() const { return compressionLevel_; }
  void SetCompressionLevel(TZACompressionLevel level);
  uint8_t CompressionMode() const { return compressionMode_; }
  // Raises EZAException neInvalidCompressionMode above 9.
  void SetCompressionMode(uint8_t mode);
  std::u16string CurrentVersion() const;            // "5.01 "
  void SetCurrentVersion(const std::u16string&) {}  // writing has no effect
  const std::string& Password() const { return password_; }
  virtual void SetPassword(const std::string& value);
  // The password itself, which the password request answers into directly
  // (without the setter's rule).
  std::string& PasswordStorage() { return password_; }
  TZASpanningMode SpanningMode() const { return spanningMode_; }
  // Raises Exception "Cannot set spanning mode on open archive" while open.
  void SetSpanningMode(TZASpanningMode mode);
  const std::vector<std::u16string>& FileMasks() const { return fileMasks_; }
  void SetFileMasks(const std::vector<std::u16string>& lines) { fileMasks_ = lines; }
  const std::vector<std::u16string>& ExclusionMasks() const { return exclusionMasks_; }
  void SetExclusionMasks(const std::vector<std::u16string>& lines) { exclusionMasks_ = lines; }
  const std::vector<std::u16string>& NoCompressionMasks() const { return noCompressionMasks_; }
  void SetNoCompressionMasks(const std::vector<std::u16string>& lines) {
    noCompressionMasks_ = lines;
  }

  // ---- Plain published properties ----

  bool ExtractCorruptedFiles = false;
  std::u16string FileName;  // the archive file; "\\" or "/" separated
  std::u16string BaseDir;   // target folder of extraction
  std::u16string TempDir;   // writing only
  TZASpanningOptions SpanningOptions;
  std::u16string SFXStub;  // writing only
  TZAOptions Options;
  // The archive lives in memory: Open makes a new, empty one there, and
  // OpenWithMode with any mode but fmCreate raises neInMemoryOpen (or
  // neArchiveNotFound first, when no file bears FileName).
  bool InMemory = false;

  TZAFileProgressEvent OnFileProgress;
  TZAProgressEvent OnOverallProgress;
  TZACopyTempFileProgressEvent OnCopyTempFileProgress;
  TZAConfirmOverwriteEvent OnConfirmOverwrite;
  TZAConfirmProcessFileEvent OnConfirmProcessFile;
  TNotifyEvent AfterOpen;
  TZAOnPasswordEvent OnPassword;
  TZAProcessFileFailureEvent OnProcessFileFailure;
  TZAOnRequestBlankVolumeEvent OnRequestBlankVolume;
  TZAOnRequestFirstVolumeEvent OnRequestFirstVolume;
  TZAOnRequestLastVolumeEvent OnRequestLastVolume;
  TZAOnRequestMiddleVolumeEvent OnRequestMiddleVolume;
  TZAOnDiskFullEvent OnDiskFull;
  TZAOnStoreFileEvent OnStoreFile;
  TZAOnExtractFileEvent OnExtractFile;

  // ---- The person behind the default answers ----

  // The host's message boxes and password dialog; not owned, must outlive
  // the component. nullptr restores the default, which asks nobody.
  void SetPrompt(TZAPrompt* prompt) { prompt_ = prompt; }
  TZAPrompt& Prompt() const;

  // ---- Event dispatch: the handler's answer, or the default one ----

  virtual void UpdateCompressionMethod();
  virtual void DoOverallProgress(TZAProcessOperation Operation, TZAProgressPhase ProgressPhase,
                                 double Progress, bool& Cancel);
  virtual void DoFileProgress(const std::u16string& FileName, TZAProcessOperation Operation,
                              double Progress, TZAProgressPhase ProgressPhase, bool& Cancel);
  virtual void DoCopyTempFileProgress(double Progress, TZAProgressPhase ProgressPhase,
                                      bool& Cancel);
  virtual void DoConfirmOverwrite(const std::u16string& SourceFileName,
                                  std::u16string& DestFileName, bool& Confirm);
  virtual void DoConfirmProcessFile(const std::u16string& FileName, TZAProcessOperation Operation,
                                    bool& Confirm);
  // Asks for the password of item FileName: the handler, or the prompt's
  // password dialog (cancel sets SkipFile, OK replaces NewPassword).
  virtual void DoPassword(const std::u16string& FileName, std::string& NewPassword, bool& SkipFile);
  // The failure decision for one item: retry, ignore or abort.
  virtual void DoProcessFileFailure(const std::u16string& FileName, TZAProcessOperation Operation,
                                    int32_t NativeError, int32_t ErrorCode,
                                    const std::u16string& ErrorMessage, TZAAction& Action);
  virtual void DoRequestBlankVolume(int32_t VolumeNumber, std::u16string& VolumeFileName,
                                    bool& Cancel);
  virtual void DoRequestFirstVolume(std::u16string& VolumeFileName, bool& Cancel);
  virtual void DoRequestLastVolume(std::u16string& VolumeFileName, bool& Cancel);
  virtual void DoRequestMiddleVolume(int32_t VolumeNumber, std::u16string& VolumeFileName,
                                     bool& Cancel);
  virtual void DoDiskFull(int32_t VolumeNumber, const std::u16string& VolumeFileName, bool& Cancel);
  virtual void DoStoreFile(std::u16string& FileName, uint32_t& FileAttr, std::string& Comment,
                           const std::u16string& OriginalFileName);
  virtual void DoExtractFile(std::u16string& FileName, uint32_t& FileAttr,
                             const std::string& Comment);

  // ---- Internal state (not published) ----

  bool OpenFlag = false;
  bool StandardSignatures = false;  // the ZIP signatures; set by TZipArchive
  bool RecoverDamagedArchives = true;
  uint16_t FileMode = 0;
  std::unique_ptr<TStream> ArchiveStream;
  std::unique_ptr<TZADirManager> DirManager;
  std::u16string CurrentVolumeFileName;
  uint16_t NewEntryMethod = 0;  // method code for new entries; writing only

 protected:
  // The Zip64 setting is TZipArchive's, but its base value is set here.
  TZip64Mode zip64Mode_ = zmAuto;
  std::string password_;

 private:
  void RunOpeningSequence();
  // The options the directory is read with.
  TDirectoryOptions DirectoryOptions() const;

  // Steps of ProcessSelectedItems. cancel is the progress handlers' flag,
  // handed to each of them as the one before left it.

  // One selected item's turn, tried again while the failure handler asks
  // to. False when the loop is to end: cancelled, or aborted by the handler.
  bool ProcessItem(int32_t index, TZAProcessOperation operation, bool& cancel);
  // One attempt at the item: confirmation, progress, and the extraction or
  // the test. False when the operation is cancelled; raises what the
  // extraction raises.
  bool ProcessItemOnce(int32_t index, const std::u16string& fileName, TZAProcessOperation operation,
                       bool& cancel);
  // Reports the item's progress; false when the operation is cancelled,
  // by the handler or before.
  bool ReportItemProgress(const std::u16string& name, TZAProcessOperation operation,
                          double progress, TZAProgressPhase phase, bool& cancel);

  TZACompressionLevel compressionLevel_ = clFastest;
  uint8_t compressionMode_ = 1;
  TZASpanningMode spanningMode_ = smNone;
  std::vector<std::u16string> fileMasks_;
  std::vector<std::u16string> exclusionMasks_;
  std::vector<std::u16string> noCompressionMasks_;
  TZAPrompt* prompt_ = nullptr;
  TOperationState operation_;
};

// The ZIP archive component.
class TZipArchive : public TZABaseArchiver {
 public:
  TZipArchive();

  TZip64Mode Zip64Mode() const { return zip64Mode_; }
  void SetZip64Mode(TZip64Mode mode) { zip64Mode_ = mode; }
  bool UnicodeFilenames = true;  // writing only; the Unicode name field is always read
  TZACryptoAlgorithm EncryptionMethod = caPkzipClassic;  // writing only

  // Sets EncryptionMethod to caPkzipClassic when no password was set before.
  void SetPassword(const std::string& value) override;
  void UpdateCompressionMethod() override;
};

}  // namespace za
