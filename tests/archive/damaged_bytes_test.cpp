// Bad input never crashes, hangs or exhausts memory: every byte of a small
// archive is damaged in turn, and every prefix of it is opened.
#include <gtest/gtest.h>

#include "archive/errors.h"
#include "tests/support/open_archive.h"

namespace za::test {
namespace {

Bytes SampleArchive() {
  ZipEntry zip64 = StoredEntry("z64.bin", "zip64 data");
  zip64.zip64 = true;
  ZipEntry described = DeflatedEntry("dir/described.txt", std::string(200, 'd'));
  described.dataDescriptor = true;
  described.centralExtra = UnicodeNameField(u"dir/Ωdescribed.txt");
  return ZipWriter()
      .Add(FolderEntry("dir/"))
      .Add(described)
      .Add(zip64)
      .Comment("c")
      .Zip64Records()
      .Build()
      .bytes;
}

// Opens bytes; the only acceptable failures are the reader's own errors.
void OpenOrFailCleanly(const TempDir& dir, const Bytes& bytes, const std::string& what) {
  try {
    auto archive = OpenBytes(dir, bytes);
    EXPECT_TRUE(archive->Active()) << what;
  } catch (const Exception&) {
  } catch (const std::exception& e) {
    ADD_FAILURE() << what << ": " << e.what();
  }
}

TEST(DamagedBytesTest, EveryByteDamagedInTurn) {
  TempDir dir;
  const Bytes original = SampleArchive();
  for (size_t at = 0; at < original.size(); ++at) {
    for (const uint8_t value : {0x00, 0xFF, 0x80}) {
      Bytes damaged = original;
      if (damaged[at] == value) continue;
      damaged[at] = value;
      OpenOrFailCleanly(dir, damaged, "byte " + std::to_string(at));
    }
  }
}

TEST(DamagedBytesTest, EveryTruncation) {
  TempDir dir;
  const Bytes original = SampleArchive();
  for (size_t length = 0; length <= original.size(); ++length)
    OpenOrFailCleanly(dir, Bytes(original.begin(), original.begin() + length),
                      "length " + std::to_string(length));
}

}  // namespace
}  // namespace za::test
