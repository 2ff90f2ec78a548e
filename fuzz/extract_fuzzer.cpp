// Opens an archive made of the input's bytes and decodes every item: the
// local header, both ciphers with a password and a password request, the
// inflater, the size, CRC-32 and authentication checks, and the item loop
// with its failure decision.
#include <cstddef>
#include <cstdint>
#include <string>

#include "archive/archiver.h"
#include "archive/errors.h"
#include "archive/format/dir_manager.h"
#include "archive/os/unicode.h"
#include "fuzz/fuzz_input_file.h"
#include "fuzz/seed_answers.h"

namespace {

// A failing item is passed over, so that the loop goes on to the next.
void IgnoreFailures(za::TZipArchive& archive) {
  archive.OnProcessFileFailure = [](za::TComponent*, const std::u16string&, za::TZAProcessOperation,
                                    int32_t, int32_t, const std::u16string&,
                                    za::TZAAction& action) { action = za::fxaIgnore; };
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInputFile input(data, size);
  za::TZipArchive archive;
  archive.FileName = za::Utf16FromUtf8(input.Path());
  archive.SetPassword(kSeedPassword);
  AnswerOnceThenSkip(archive);
  IgnoreFailures(archive);
  try {
    archive.OpenWithMode(za::fmOpenReadDenyNone);
  } catch (const za::Exception&) {
    return 0;  // the open fuzzer covers failures to open
  }
  const int32_t count = archive.DirManager->Items().Count();
  for (int32_t i = 0; i < count; ++i) {
    // A refused write cancels the operation; every item still gets decoded,
    // as each lone decoding starts uncancelled.
    za::TDiscardingStream sink(kOutputLimit);
    try {
      archive.ExtractItemToStream(i, sink);
    } catch (const za::Exception&) {
      // A damaged item is reported by an exception; only crashes, hangs and leaks count.
    }
  }
  try {
    archive.SelectByMask(u"*.*", kEveryAttribute, u"");
    archive.ProcessSelectedItems(za::poTest);
  } catch (const za::Exception&) {
  }
  archive.Close();
  return 0;
}
