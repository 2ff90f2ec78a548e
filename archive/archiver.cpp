#include "archive/archiver.h"

#include "archive/errors.h"
#include "archive/format/dir_manager.h"
#include "archive/os/files.h"
#include "archive/os/unicode.h"

namespace za {
namespace {

// The directory of a new, empty archive: an end record with only its signature.
constexpr uint8_t kEmptyEndRecord[kEndRecordSize] = {
    static_cast<uint8_t>(kEndRecordSignature), static_cast<uint8_t>(kEndRecordSignature >> 8),
    static_cast<uint8_t>(kEndRecordSignature >> 16),
    static_cast<uint8_t>(kEndRecordSignature >> 24)};

// The method code of a new entry whose method is not chosen yet (writing only).
constexpr uint16_t kMethodUndecided = 0xFFFF;

// True when the file can be opened for reading and writing; the probe
// handle is closed again at once.
bool CanOpenReadWrite(const std::u16string& fileName) {
  try {
    TFileStream probe(NativePath(fileName), fmOpenReadWriteDenyWrite);
    return true;
  } catch (const EFOpenError&) {
    return false;
  }
}

}  // namespace

TZABaseArchiver::TZABaseArchiver() { SetCompressionLevel(clFastest); }

TZABaseArchiver::~TZABaseArchiver() { Close(); }

TZAPrompt& TZABaseArchiver::Prompt() const {
  static TZANoPrompt nobody;
  return prompt_ ? *prompt_ : nobody;
}

void TZABaseArchiver::SetCompressionLevel(TZACompressionLevel level) {
  static constexpr uint8_t kModeOfLevel[] = {0, 1, 6, 9};
  compressionLevel_ = level;
  compressionMode_ = kModeOfLevel[level];
  UpdateCompressionMethod();
}

void TZABaseArchiver::SetCompressionMode(uint8_t mode) {
  if (mode > 9) throw EZAException::CreateByCode(neInvalidCompressionMode, this);
  compressionMode_ = mode;
  compressionLevel_ = mode == 0 ? clNone : mode <= 3 ? clFastest : mode <= 6 ? clNormal : clMax;
  UpdateCompressionMethod();
}

void TZABaseArchiver::UpdateCompressionMethod() { NewEntryMethod = kMethodUndecided; }

std::u16string TZABaseArchiver::CurrentVersion() const {
  // Written with a full stop whatever the locale; the edition suffix is empty.
  return u"5.01 ";
}

void TZABaseArchiver::SetPassword(const std::string& value) { password_ = value; }

void TZABaseArchiver::SetSpanningMode(TZASpanningMode mode) {
  if (OpenFlag) throw Exception("Cannot set spanning mode on open archive");
  spanningMode_ = mode;
}

void TZABaseArchiver::Open() {
  if (!InMemory && NamePartOf(FileName).empty())
    throw EZAException::CreateByCode(neOpenBlankName, this);
  uint16_t mode = fmCreate;
  if (!InMemory && FileExists(FileName))
    mode = CanOpenReadWrite(FileName) ? fmOpenReadWriteDenyWrite : fmOpenReadDenyNone;
  OpenWithMode(mode);
}

void TZABaseArchiver::OpenWithMode(uint16_t mode) {
  if (!InMemory && NamePartOf(FileName).empty())
    throw EZAException::CreateByCode(neOpenModeBlankName, this);
  if (mode != fmCreate && !FileExists(FileName) && spanningMode_ != smSpanning &&
      !IsOnRemovableDrive(FileName))
    throw EZAException::CreateByCodeFmt(neArchiveNotFound, this, {Utf8FromUtf16(FileName)});
  if (mode != fmCreate && InMemory) throw EZAException::CreateByCode(neInMemoryOpen, this);
  Close();
  FileMode = mode;
  RunOpeningSequence();
}

TDirectoryOptions TZABaseArchiver::DirectoryOptions() const {
  TDirectoryOptions options;
  options.RecoverDamagedArchives = RecoverDamagedArchives;
  options.OEMFileNames = Options.OEMFileNames;
  options.SpanningMode = spanningMode_;
  return options;
}

void TZABaseArchiver::RunOpeningSequence() {
  const bool newArchive = FileMode == fmCreate || InMemory;
  if (newArchive) {
    if (InMemory)
      ArchiveStream = std::make_unique<TMemoryStream>();
    else
      ArchiveStream = std::make_unique<TFileStream>(NativePath(FileName), fmCreate);
    CurrentVolumeFileName = FileName;
    DirManager = std::make_unique<TZADirManager>(*ArchiveStream, DirectoryOptions());
  } else {
    spanningMode_ = smNone;
    // The probe for the end record only decides the multi-volume mode, which
    // this reader leaves at smNone: a record of another disk, or none on a
    // removable drive, would call for volumes it does not read.
    ArchiveStream = std::make_unique<TFileStream>(NativePath(FileName), FileMode);
    CurrentVolumeFileName = FileName;
    DirManager = std::make_unique<TZADirManager>(*ArchiveStream, DirectoryOptions());
    TEndRecord probe;
    int64_t position = -1;
    const bool found = DirManager->FindEndRecord(probe, position);
    if (!found && !RecoverDamagedArchives) {
      ArchiveStream.reset();
      throw EZAException::CreateByCode(neDirEndMissing, this);
    }
    DirManager->ReadDirectory();
  }
  OpenFlag = true;
  if (AfterOpen) AfterOpen(this);
}

void TZABaseArchiver::Close() {
  if (OpenFlag) {
    try {
      if (ArchiveStream && ArchiveStream->Size() == 0) {
        ArchiveStream->Seek(0);
        ArchiveStream->WriteBuffer(kEmptyEndRecord, sizeof kEmptyEndRecord);
      }
    } catch (...) {
      // Close never raises: a failed write leaves the file as it was.
    }
    OpenFlag = false;
  }
  DirManager.reset();
  operation_.ForgetLastFolder();
  operation_.DecodeBuffers.Release();
  ArchiveStream.reset();
}

TZipArchive::TZipArchive() {
  StandardSignatures = true;
  zip64Mode_ = zmDisabled;
  // The base constructor could not reach this class's method choice yet.
  UpdateCompressionMethod();
}

void TZipArchive::SetPassword(const std::string& value) {
  if (password_.empty()) EncryptionMethod = caPkzipClassic;
  TZABaseArchiver::SetPassword(value);
}

void TZipArchive::UpdateCompressionMethod() {
  NewEntryMethod = CompressionMode() != 0 ? kMethodDeflated : kMethodStored;
}

}  // namespace za
