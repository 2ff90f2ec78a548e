// The oracle: opens an archive made of the input's bytes, decodes every item
// into memory, then tests them all in the item loop, and checks every item
// the reader reports sound against its declared size and CRC-32 with zlib's
// own CRC-32 (an AE-2 item: its size, its code having been authenticated).
// Any item reported sound that is not what its central record says is a
// finding: the process aborts.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "archive/archiver.h"
#include "archive/errors.h"
#include "archive/format/dir_manager.h"
#include "archive/os/unicode.h"
#include "fuzz/fuzz_input_file.h"
#include "fuzz/seed_answers.h"
#include "tests/support/sound_item_oracle.h"

namespace {

[[noreturn]] void Violation(const za::TDirItem& item, const char* how, const std::string& fault) {
  std::fprintf(stderr, "oracle: item \"%s\" %s: %s\n", za::Utf8FromUtf16(item.Name).c_str(), how,
               fault.c_str());
  std::abort();
}

bool Open(za::TZipArchive& archive, const FuzzInputFile& input) {
  archive.FileName = za::Utf16FromUtf8(input.Path());
  archive.SetPassword(kSeedPassword);
  AnswerOnceThenSkip(archive);
  try {
    archive.OpenWithMode(za::fmOpenReadDenyNone);
    return true;
  } catch (const za::Exception&) {
    return false;  // the open fuzzer covers failures to open
  }
}

// Decodes each item alone into memory; answers the items reported sound,
// each checked.
std::set<int32_t> DecodeEveryItem(za::TZipArchive& archive) {
  std::set<int32_t> sound;
  const za::TZADirArray& items = archive.DirManager->Items();
  for (int32_t i = 0; i < items.Count(); ++i) {
    za::test::BoundedMemoryStream output(kOutputLimit);
    try {
      archive.ExtractItemToStream(i, output);
    } catch (const za::Exception&) {
      continue;  // reported as failed
    }
    if (archive.ItemSkipped() || archive.OperationCancelled()) continue;
    const std::string fault = za::test::SoundItemFault(items.ItemAt(i), output.Bytes());
    if (!fault.empty()) Violation(items.ItemAt(i), "was decoded as sound", fault);
    sound.insert(i);
  }
  return sound;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInputFile input(data, size);
  std::set<int32_t> decodedSound;
  {
    za::TZipArchive archive;
    if (!Open(archive, input)) return 0;
    decodedSound = DecodeEveryItem(archive);
    archive.Close();
  }

  // The item loop tests the same items with the same passwords and answers,
  // so an item it reports sound was decoded as sound above, unless it was
  // too large for the memory output.
  za::TZipArchive archive;
  if (!Open(archive, input)) return 0;
  za::test::SoundItemsReported reported(archive);
  try {
    archive.SelectByMask(u"*.*", kEveryAttribute, u"");
    archive.ProcessSelectedItems(za::poTest);
  } catch (const za::Exception&) {
  }
  const za::TZADirArray& items = archive.DirManager->Items();
  for (const int32_t i : reported.Indexes()) {
    const za::TDirItem& item = items.ItemAt(i);
    if (decodedSound.count(i) == 0 && item.UnpackedSize() <= static_cast<uint64_t>(kOutputLimit))
      Violation(item, "was tested sound", "decoding it alone into memory did not pass");
  }
  archive.Close();
  return 0;
}
