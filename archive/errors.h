#pragma once

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <variant>

namespace za {

class TComponent;

// Base of every error the reader raises: a message and nothing else.
class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}
  std::string Message() const { return what(); }
};

// The framework's file and stream errors, which pass through unchanged.
class EFOpenError : public Exception {
  using Exception::Exception;
};
class EFCreateError : public Exception {
  using Exception::Exception;
};
class EReadError : public Exception {
 public:
  EReadError() : Exception("Stream read error") {}
};
class EWriteError : public Exception {
 public:
  EWriteError() : Exception("Stream write error") {}
};
class EDecompressionError : public Exception {
 public:
  EDecompressionError() : Exception("error") {}
};

// Error kinds: each selects one message text.
enum TZAErrorCode : int32_t {
  ecUnknownError = 0,
  ecIndexOutOfBounds = 1,
  ecInvalidCompressionMode = 2,
  ecNilPointer = 3,
  ecInvalidSizeOrChecksum = 4,
  ecBlankFileName = 5,
  ecFileNotFound = 6,
  ecArchiveNotOpen = 7,
  ecSFXStubNotSpecified = 8,
  ecCannotCreateFile = 9,
  ecCannotCreateDirectory = 10,
  ecUpdateNotStarted = 11,
  ecCannotOpenFile = 12,
  ecUpdateNotEnded = 13,
  ecCannotDeleteFile = 14,
  ecInMemoryCreateOnly = 15,
  ecReadOnlyArchive = 16,
  ecInvalidCompressedSize = 17,
  ecInvalidArchive = 18,
  ecCannotCreateOutputFile = 19,
  ecArchiveIsOpen = 20,
  ecUnableToCreateDirectory = 21,
  ecZip64DirEndNotFound = 22,
  ecZip64NotEnabled = 23,
  ecCannotOpenArchive = 24,
  ecStreamWriteError = 25,
  ecVolumeTooSmallForStub = 26,
  ecArchiveDamaged = 27,
  ecMakeSFXNotAllowed = 28,
  ecSFXStubExists = 29,
  ecMultiVolumeCustomStream = 30,
  ecMultiSpannedModify = 31,
  ecDeflate64NotSupported = 32,
  ecMakeSFXError = 33,
  ecNameHashInvalid = 34,
  ecCannotDeleteFolder = 35,
  ecFileNameTooLong = 36,
  ecMultipleTransactions = 37,
};

// Places of detection used by the read path (the code table covers 0 to 62).
enum TZANativeError : int32_t {
  neItemStoreIndex = 1,
  neItemCopyIndex = 2,
  neItemAccessIndex = 3,
  neItemDeleteIndex = 4,
  neInvalidCompressionMode = 5,
  neEntryDataInvalid = 8,
  neOpenBlankName = 9,
  neOpenModeBlankName = 10,
  neArchiveNotFound = 12,
  neNotOpen = 13,
  neExtractIndex = 16,
  neCreateOutputFile = 19,
  neCreateOutputDirectory = 20,
  neUpdatePending = 26,
  neInMemoryOpen = 28,
  neScanInvalidArchive = 35,
  neZip64DirEndMissing = 40,
  neOpenAborted = 44,
  neVolumeOpenAborted = 45,
  neDirEndMissing = 48,
  neDeflate64 = 55,
  neSizesExceedArchive = 57,
  neNameHashStore = 58,
  neNameHashRename = 59,
  neFileNameTooLong = 61,
};

// The error kind that a place of detection reports; 0 for unknown places.
int32_t ErrorCodeOf(int32_t nativeError);

// The message text of an error kind, with its %s/%d placeholders.
const char* ErrorMessageOf(int32_t errorCode);

using FormatArg = std::variant<std::string, int64_t>;

// The one exception class of the reader. The message is the kind's text
// (formatted, prefixed by the component's name when it has one) followed by
// " - Native error: " and the place written as five digits.
class EZAException : public Exception {
 public:
  static EZAException CreateByCode(int32_t nativeError, const TComponent* component);
  static EZAException CreateByCodeFmt(int32_t nativeError, const TComponent* component,
                                      std::initializer_list<FormatArg> args);

  int32_t ErrorCode() const { return errorCode_; }
  int32_t NativeError() const { return nativeError_; }

 private:
  EZAException(const std::string& message, int32_t errorCode, int32_t nativeError)
      : Exception(message), errorCode_(errorCode), nativeError_(nativeError) {}
  static EZAException Build(int32_t nativeError, const TComponent* component,
                            const std::string& text);

  int32_t errorCode_;
  int32_t nativeError_;
};

// Fills %s and %d placeholders in order; "%%" stands for one "%".
std::string FormatMessage(const std::string& pattern, std::initializer_list<FormatArg> args);

}  // namespace za
