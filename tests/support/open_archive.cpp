#include "tests/support/open_archive.h"

#include "archive/format/dir_manager.h"
#include "archive/os/unicode.h"

namespace za::test {

std::unique_ptr<TZipArchive> OpenBytes(const TempDir& dir, const Bytes& bytes,
                                       const std::string& fileName) {
  WriteFileBytes(dir / fileName, bytes);
  auto archive = std::make_unique<TZipArchive>();
  archive->FileName = U16(Utf8Path(dir / fileName));
  archive->Open();
  return archive;
}

const TZADirArray& ItemsOf(const TZipArchive& archive) { return archive.DirManager->Items(); }

std::vector<std::u16string> NamesOf(const TZipArchive& archive) {
  std::vector<std::u16string> names;
  const TZADirArray& items = ItemsOf(archive);
  for (int32_t i = 0; i < items.Count(); ++i) names.push_back(items.ItemAt(i).Name.Str());
  return names;
}

std::u16string U16(const std::string& utf8) { return Utf16FromUtf8(utf8); }

}  // namespace za::test
