/*
 * Turns a native error number into an exception. The number picks an error kind from a fixed
 * table, and the kind picks a message text. The text's placeholders are then filled from the
 * caller's arguments. Build prefixes the component's name and appends the number as five digits.
 * Outside their ranges, both lookups answer a default: kind 0 or empty text.
 */
#include "archive/errors.h"

#include <array>
#include <cstdio>

#include "archive/component.h"

namespace za {
namespace {

// The error kind of each place of detection, indexed by NativeError 0..62.
constexpr std::array<int32_t, 63> kErrorCodeTable = {
    0,  1,  1,  1,  1,  2,  3,  1,  4,  5,  5,  6,  6,  7,  7,  6,   //
    1,  8,  6,  9,  10, 1,  11, 9,  1,  11, 13, 14, 15, 5,  6,  6,   //
    16, 12, 17, 18, 19, 20, 6,  21, 22, 23, 6,  23, 24, 24, 25, 26,  //
    27, 28, 29, 30, 31, 6,  6,  32, 33, 27, 34, 34, 35, 36, 37,
};

// Indexed by TZAErrorCode, one text per kind from 0 to 37; the %s and %d placeholders are filled
// only on the Fmt path.
constexpr std::array<const char*, 38> kErrorMessages = {
    "Unknown error",
    "Index out of bounds",
    "Invalid compression mode. Mode must be in [0-9] range",
    "Unexpected nil pointer",
    "Invalid size or check sum of file or unsupported compression format",
    "File name is blank. Specify appropriate file name",
    "File \"%s\" not found",
    "Archive is not open",
    "SFXStub property is not specified",
    "Cannot create file \"%s\"",
    "Cannot create directory \"%s\"",
    "Internal error. Update is not started",
    "Cannot open file \"%s\"",
    "Cannot proceed when update is not ended. Preceding EndUpdate call is required.",
    "Cannot delete file \"%s\"",
    "In-memory archive can be created only",
    "File is open in read-only mode",
    "Invalid compressed size, rfs.size = %d, count = %d",
    "Invalid archive file.",
    "Cannot create output file. Probably file is locked by another process. FileName = '%s'.",
    "Archive is open. You should close it beore performing this operation.",
    "Unable to create directory",
    "Cannot find Zip64 directory end record",
    "Cannot compress file '%s'. Zip64 mode is not enabled",
    "Cannot open archive file. Opening aborted or invalid file",
    "Write to stream error",
    "Cannot place SFX stub on volume. Volume size limit is too small",
    "Archive is damaged. Open failed",
    "MakeSFX is not allowed for splitted or spanned archives. Set SFXStub before archive "
    "creation instead of MakeSFX",
    "Archive already has SFX stub",
    "Multi-volume archive is not allowed for custom stream",
    "Multi-spanned archive is not allowed for modification. Use BeginUpdate/EndUpdate methods "
    "to add files several times",
    "Deflate64 compression method is not supported",
    "MakeSFX error",
    "Hashed list of file names is invalid",
    "Cannot delete folder \"%s\"",
    "File name is too long: \r\n\"%s\"",
    "Multiple transactions are not supported for multi-volume archives",
};

}  // namespace

// An unknown place falls back to kind 0. For example, neZip64DirEndMissing (40) reads table[40] =
// 22, the Zip64 end-record text, and neScanInvalidArchive (35) gives 18, the invalid archive text.
int32_t ErrorCodeOf(int32_t nativeError) {
  if (nativeError < 0 || nativeError >= static_cast<int32_t>(kErrorCodeTable.size())) return 0;
  return kErrorCodeTable[nativeError];
}

// An out-of-range kind gives empty text, so the message keeps only the name prefix and the native
// number.
const char* ErrorMessageOf(int32_t errorCode) {
  if (errorCode < 0 || errorCode >= static_cast<int32_t>(kErrorMessages.size())) return "";
  return kErrorMessages[errorCode];
}

std::string FormatMessage(const std::string& pattern, std::initializer_list<FormatArg> args) {
  std::string out;
  auto next = args.begin();
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    // A lone % at the very end of the pattern is copied as it is.
    if (c != '%' || i + 1 >= pattern.size()) {
      out += c;
      continue;
    }
    // The character after % is consumed but never checked, so any letter takes the next argument.
    const char kind = pattern[++i];
    if (kind == '%') {
      out += '%';
      continue;
    }
    // Once the arguments are used up, the placeholder vanishes: "%s" with no arguments yields
    // nothing.
    if (next == args.end()) continue;
    const FormatArg& arg = *next++;
    // The argument's own type picks the rendering, so %d given a string inserts the string.
    if (const auto* s = std::get_if<std::string>(&arg)) {
      out += *s;
    } else {
      out += std::to_string(std::get<int64_t>(arg));
    }
  }
  return out;
}

EZAException EZAException::Build(int32_t nativeError, const TComponent* component,
                                 const std::string& text) {
  std::string message = text;
  if (component != nullptr && !component->Name.empty()) message = component->Name + ": " + text;
  // "%5d" with every blank replaced by "0": 8 gives "00008".
  char digits[16];
  // Sixteen bytes hold any int32 with its sign; a negative number keeps the sign among the zeros,
  // so -1 gives "000-1".
  std::snprintf(digits, sizeof digits, "%5d", nativeError);
  for (char* p = digits; *p != '\0'; ++p) {
    if (*p == ' ') *p = '0';
  }
  message += " - Native error: ";
  message += digits;
  // The stored ErrorCode is looked up from the table again, so an unknown place reports kind 0.
  return EZAException(message, ErrorCodeOf(nativeError), nativeError);
}

EZAException EZAException::CreateByCode(int32_t nativeError, const TComponent* component) {
  // The text is not formatted here, so any %s stays literally in the message.
  return Build(nativeError, component, ErrorMessageOf(ErrorCodeOf(nativeError)));
}

EZAException EZAException::CreateByCodeFmt(int32_t nativeError, const TComponent* component,
                                           std::initializer_list<FormatArg> args) {
  return Build(nativeError, component,
               FormatMessage(ErrorMessageOf(ErrorCodeOf(nativeError)), args));
}

}  // namespace za
