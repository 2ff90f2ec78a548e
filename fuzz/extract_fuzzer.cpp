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
#include "fuzz/seed_passwords.h"

namespace {

// Enough for any real item of a small input; beyond it a write error ends the item.
constexpr int64_t kOutputLimit = 8 << 20;
// Every attribute bit, so that the test pass selects every item.
constexpr int32_t kEveryAttribute = 0xFFFF;

// The password request answers once with a second password, then skips.
void AnswerOnceThenSkip(za::TZipArchive& archive) {
  archive.OnPassword = [answered = false](za::TComponent*, const std::u16string&,
                                          std::string& password, bool& skip) mutable {
    if (answered) {
      skip = true;
      return;
    }
    answered = true;
    password = kSecondSeedPassword;
  };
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
