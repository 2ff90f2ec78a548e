// An archive of which only the directory with its end records and some
// items' bytes are present, the rest zero (as a file of the archive's size
// holds the bytes not yet fetched): it opens with every item, the present
// items extract whole, and an absent one fails its checks and leaves no file.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "archive/archiver.h"
#include "archive/os/unicode.h"
#include "tests/support/archive_fixture.h"
#include "tests/support/open_archive.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_writer.h"

namespace za::test {
namespace {

TEST(PartlyPresentArchive, OnlyTheItemsWhoseBytesArePresentExtract) {
  const std::string text(5000, 't');
  const std::string contents[] = {"stored a", text + "b", text + "c", "stored d"};
  ZipEntry described = DeflatedEntry("b.txt", contents[1]);
  described.dataDescriptor = true;
  const ZipLayout layout = ZipWriter()
                               .Add(StoredEntry("a.txt", contents[0]))
                               .Add(described)
                               .Add(DeflatedEntry("c.txt", contents[2]))
                               .Add(StoredEntry("d.txt", contents[3]))
                               .Build();
  // Each item's bytes run from its local header to the next one's, or to
  // the directory.
  const auto itemBytes = [&](size_t i) {
    const size_t end =
        i + 1 < layout.localHeaders.size() ? layout.localHeaders[i + 1] : layout.centralDirStart;
    return std::pair{layout.localHeaders[i], end};
  };
  const struct {
    std::vector<size_t> present;
    std::vector<std::string> extracted;
  } cases[] = {
      {{}, {}},
      {{1}, {"b.txt"}},
      {{0, 3}, {"a.txt", "d.txt"}},
      {{0, 1, 2, 3}, {"a.txt", "b.txt", "c.txt", "d.txt"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.extracted.size());
    Bytes partial(layout.bytes.size(), 0);
    std::copy(layout.bytes.begin() + layout.centralDirStart, layout.bytes.end(),
              partial.begin() + layout.centralDirStart);
    for (size_t i : c.present) {
      const auto [first, end] = itemBytes(i);
      std::copy(layout.bytes.begin() + first, layout.bytes.begin() + end, partial.begin() + first);
    }
    ArchiveFixture fixture(partial);
    EXPECT_EQ(NamesOf(fixture.Archive()),
              (std::vector<std::u16string>{u"a.txt", u"b.txt", u"c.txt", u"d.txt"}));
    int failures = 0;
    fixture.Archive().OnProcessFileFailure = [&](TComponent*, const std::u16string&,
                                                 TZAProcessOperation, int32_t, int32_t,
                                                 const std::u16string&, TZAAction& action) {
      ++failures;
      action = fxaIgnore;
    };
    fixture.ExtractAll();
    EXPECT_EQ(failures, static_cast<int>(4 - c.extracted.size()));
    EXPECT_EQ(fixture.TargetEntries(), c.extracted);
    for (const std::string& name : c.extracted) {
      const size_t i = static_cast<size_t>(name[0] - 'a');
      EXPECT_EQ(ReadFileText(fixture.TargetFile(name)), contents[i]);
    }
  }
}

}  // namespace
}  // namespace za::test
