// Opens an archive made of the input's bytes and reads every item record:
// the end record search, Zip64 records, central headers, prefix detection,
// the rebuild from local headers and the check for items sharing bytes.
#include <cstddef>
#include <cstdint>

#include "archive/archiver.h"
#include "archive/errors.h"
#include "archive/format/dir_manager.h"
#include "archive/format/item_overlap.h"
#include "archive/os/unicode.h"
#include "fuzz/fuzz_input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInputFile input(data, size);
  za::TZipArchive archive;
  archive.FileName = za::Utf16FromUtf8(input.Path());
  try {
    archive.OpenWithMode(za::fmOpenReadDenyNone);
    const za::TZADirArray& items = archive.DirManager->Items();
    uint64_t total = 0;
    for (int32_t i = 0; i < items.Count(); ++i) {
      const za::TDirItem& item = items.ItemAt(i);
      total += item.PackedSize() + item.UnpackedSize() + item.HeaderOffset() + item.Name.size();
      total += item.EncryptionAlgorithm + item.ActualMethod;
    }
    (void)total;
    // zipread and the updater refuse archives whose items share bytes, read
    // from the local headers as soon as the archive is open.
    (void)za::FindOverlappingItems(items, *archive.ArchiveStream);
  } catch (const za::Exception&) {
    // Bad archives are reported by exceptions; only crashes, hangs and leaks count here.
  }
  archive.Close();
  return 0;
}
