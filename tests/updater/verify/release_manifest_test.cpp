// The manifest read: the five lines that bind the archive, the lines that
// may go on to bind its directory and items, and the item list they bind.
#include "updater/verify/release_manifest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "updater/verify/file_digest.h"

namespace tervane {
namespace {

const std::string kDigest(64, 'a');
// Ends in an uppercase letter so the tests show that the read lowers it: directorySha256 and item
// digests come back ending in 'c'.
const std::string kOtherDigest = std::string(63, 'b') + "C";

// With size 1000, an offset of 900 is accepted and 979 is refused as leaving no room for the end
// record; the empty archive below uses size 22 with offset 0.
std::string head(int64_t size = 1000) {
  return "versione=1.0.1\ncliente=zel\nprogramma=tervane\nsize=" + std::to_string(size) +
         "\nsha256=" + kDigest + "\n";
}

// items_sha256 is computed from the list passed in, so parseItemList accepts only that list, byte
// for byte.
std::string bindings(const std::string& itemList, const std::string& offset = "900") {
  return "directory_offset=" + offset + "\ndirectory_sha256=" + kOtherDigest +
         "\nitems_sha256=" + Sha256OfText(itemList) + "\n";
}

TEST(ReleaseManifest, FiveLinesBindTheArchiveAlone) {
  const Result<ReleaseManifest> read = parseManifest(head());
  ASSERT_TRUE(read) << read.reason();
  EXPECT_EQ(read.value().versione, "1.0.1");
  EXPECT_EQ(read.value().size, 1000);
  EXPECT_FALSE(read.value().bindsItems());
  // Without the bindings, even an empty item list is refused with a reason rather than read as no
  // items.
  EXPECT_EQ(parseItemList(read.value(), "").reason(), "il manifesto non elenca gli elementi");
}

// Names are the rest of their line, spaces and '=' kept, in the order
// written; the same name may come twice, as in an archive.
TEST(ReleaseManifest, ItemsAreReadInTheirOrderWithTheirWholeNames) {
  // Each line is size, one space, digest, one space, name; the double space and '=' stay in the
  // first name, and "doc/" comes twice with sizes 0 and 3.
  const std::string list = "12 " + kOtherDigest + " doc/note  finali=bis.txt\n" + "0 " + kDigest +
                           " doc/\n" + "3 " + kDigest + " doc/\n";
  const Result<ReleaseManifest> read = parseManifest(head() + bindings(list));
  ASSERT_TRUE(read) << read.reason();
  const ReleaseManifest& manifest = read.value();
  EXPECT_TRUE(manifest.bindsItems());
  EXPECT_EQ(manifest.directoryOffset, 900);
  EXPECT_EQ(manifest.directorySha256, std::string(63, 'b') + "c");
  const Result<std::vector<ManifestItem>> items = parseItemList(manifest, list);
  ASSERT_TRUE(items) << items.reason();
  ASSERT_EQ(items.value().size(), 3u);
  EXPECT_EQ(items.value()[0].name, "doc/note  finali=bis.txt");
  EXPECT_EQ(items.value()[0].size, 12);
  EXPECT_EQ(items.value()[0].sha256, std::string(63, 'b') + "c");
  EXPECT_EQ(items.value()[1].name, "doc/");
  EXPECT_EQ(items.value()[2].size, 3);
  // An empty archive lists no items.
  const Result<ReleaseManifest> empty = parseManifest(head(22) + bindings("", "0"));
  ASSERT_TRUE(empty) << empty.reason();
  EXPECT_TRUE(parseItemList(empty.value(), "").value().empty());
}

// The five lines are required even when the bindings are present, and item lines belong only in
// the separate list, never in the manifest.
TEST(ReleaseManifest, MalformedOrIncompleteBindingsAreRefused) {
  const std::string offsetAndDirectory = "directory_offset=900\ndirectory_sha256=" + kDigest + "\n";
  const struct {
    const char* why;
    std::string text;
    std::string reason;
  } cases[] = {
      {"no item list digest", head() + offsetAndDirectory, "chiave mancante: items_sha256"},
      {"no offset", head() + "items_sha256=" + kDigest + "\n", "chiave mancante: directory_offset"},
      {"offset repeated", head() + bindings("") + "directory_offset=900\n",
       "chiave ripetuta: directory_offset"},
      {"no room for the end record", head() + bindings("", "979"),
       "inizio della directory non valido: 979"},
      {"offset not a number", head() + bindings("", "-1"), "inizio della directory non valido: -1"},
      {"directory digest short",
       head() + "directory_offset=900\ndirectory_sha256=abc\n" + "items_sha256=" + kDigest + "\n",
       "SHA-256 non valido: abc"},
      {"an item in the manifest", head() + bindings("") + "item=1 " + kDigest + " a\n",
       "riga non valida: item=1 " + kDigest + " a"},
      {"five lines incomplete", bindings(""), "chiave mancante: versione"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const Result<ReleaseManifest> read = parseManifest(c.text);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.kind(), ProblemKind::Refused);
    // Each reason quotes the offending key, value or line as written, e.g. "-1" for the offset.
    EXPECT_EQ(read.reason(), c.reason);
  }
}

TEST(ReleaseManifest, AnItemListThatIsNotTheBoundOneOrMalformedIsRefused) {
  const std::string good = "12 " + kDigest + " a.txt\n";
  const struct {
    const char* why;
    std::string list;
    std::string reason;
  } cases[] = {
      {"another list", "13 " + kDigest + " a.txt\n",
       "l'elenco degli elementi non è quello del manifesto"},
      {"last line cut", "12 " + kDigest + " a.txt", "elenco degli elementi troncato"},
      {"no name", "12 " + kDigest + "\n", "elemento non valido: 12 " + kDigest},
      {"empty name", "12 " + kDigest + " \n", "elemento non valido: 12 " + kDigest + " "},
      {"size not a number", "x " + kDigest + " a\n", "elemento non valido: x " + kDigest + " a"},
      {"digest short", "1 abc a\n", "elemento non valido: 1 abc a"},
      {"two spaces before the digest", "1  " + kDigest + " a\n",
       "elemento non valido: 1  " + kDigest + " a"},
      {"blank line", good + "\n", "elemento non valido: "},
      {"larger than any list", std::string(kLargestItemList + 1, 'x'),
       "l'elenco degli elementi è troppo grande"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // Each list as the manifest binds it, but the first, bound to the good one.
    const std::string bound = std::string(c.why) == "another list" ? good : c.list;
    const Result<ReleaseManifest> manifest = parseManifest(head() + bindings(bound));
    ASSERT_TRUE(manifest) << manifest.reason();
    const Result<std::vector<ManifestItem>> read = parseItemList(manifest.value(), c.list);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.kind(), ProblemKind::Refused);
    EXPECT_EQ(read.reason(), c.reason);
  }
}

}  // namespace
}  // namespace tervane
