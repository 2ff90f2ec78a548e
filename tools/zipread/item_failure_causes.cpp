#include "tools/zipread/item_failure_causes.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "archive/decoding/decode_stages.h"
#include "archive/format/zip_records.h"

namespace zipread {
namespace {

// Method codes of the ZIP format that the reader does not decode.
struct MethodName {
  uint16_t method;
  const char* name;
};
constexpr MethodName kMethodNames[] = {
    {1, "shrink"},
    {2, "reduce"},
    {3, "reduce"},
    {4, "reduce"},
    {5, "reduce"},
    {6, "implode"},
    {7, "tokenizing"},
    {za::kMethodDeflate64, "Deflate64"},
    {10, "PKWARE DCL implode"},
    {12, "bzip2"},
    {14, "LZMA"},
    {16, "IBM z/OS CMPSC"},
    {18, "IBM TERSE"},
    {19, "IBM LZ77 z"},
    {20, "Zstandard"},  // the code used before 93
    {93, "Zstandard"},
    {94, "MP3"},
    {95, "XZ"},
    {96, "JPEG"},
    {97, "WavPack"},
    {98, "PPMd"},
};

// Method 99 marks AES encryption; it stays the method when the AES extra
// field that names the real one is missing or unreadable.
constexpr uint16_t kAesMarkerMethod = 99;

}  // namespace

bool UsesStrongEncryption(const za::TDirItem& item) {
  if (!item.IsEncrypted()) return false;
  if ((item.Flags & za::kFlagStrongEncryption) != 0) return true;
  return std::any_of(item.ExtraFields.begin(), item.ExtraFields.end(), [](const auto& field) {
    return field.HeaderID == za::kStrongEncryptionHeaderId;
  });
}

std::string UnsupportedMethodCause(uint16_t method) {
  const std::string code = std::to_string(method);
  if (method == kAesMarkerMethod)
    return "it is marked as AES-encrypted (method 99) but has no usable AES extra field";
  for (const MethodName& known : kMethodNames)
    if (known.method == method)
      return std::string(known.name) + " compression (method " + code + ") is not supported";
  return "compression method " + code + " is not supported";
}

std::string DataFailureCause(const za::TDirItem& item) {
  if (item.IsFolderWithData()) return "it is a folder, yet its sizes say it holds data";
  if (UsesStrongEncryption(item)) return "its strong encryption is not supported";
  if (item.ActualMethod != za::kMethodStored && item.ActualMethod != za::kMethodDeflated)
    return UnsupportedMethodCause(item.ActualMethod);
  if (item.IsEncrypted()) return "its data fails its checks: wrong password or damaged archive";
  return "its data fails its checks: the archive is damaged";
}

std::string WriteFailureCause(int error) {
  switch (error) {
    case ENOSPC:
      return "the disk is full";
#ifdef EDQUOT  // no disk quotas in the Windows C runtime
    case EDQUOT:
      return "the disk quota is used up";
#endif
    case EFBIG:
      return "the file is larger than the file system or the file size limit allows";
    case 0:
      return "the file cannot be written";
    default:
      return std::string("the file cannot be written: ") + std::strerror(error);
  }
}

}  // namespace zipread
