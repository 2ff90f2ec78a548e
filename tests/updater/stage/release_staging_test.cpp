/*
 * Tests stageRelease, which unpacks a release archive into a staging folder under the
 * installation's download folder. The fixture writes each archive built with ZipWriter to
 * release.zip beside the installation, stages it as release 1.0.1 with a scripted prompt, and
 * collects the log notes that staging passes back. The tests cover refused names and empty
 * archives, failed items and their summary, password requests and their notes, permissions taken
 * from installed files, and staging only listed items checked by SHA-256. After every refusal the
 * staging folder must not exist.
 */
#include "updater/stage/release_staging.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "archive/types.h"
#include "tests/support/item_encryption.h"
#include "tests/support/scripted_prompt.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_writer.h"
#include "updater/common/texts.h"
#include "updater/swap/release_swap.h"
#include "updater/verify/file_digest.h"

namespace tervane {
namespace {

namespace fs = std::filesystem;
using za::test::ZipEntry;
using za::test::ZipWriter;

// An installation folder with its download folder, and the archive staged
// into it.
class ReleaseStaging : public ::testing::Test {
 protected:
  // Each test starts with scratch/app/download in place, so installation() and download() name
  // folders that exist.
  void SetUp() override { fs::create_directories(scratch_ / "app" / "download"); }

  // Builds and writes the archive, then stages it with no item list and a notes callback that
  // appends each line to notes_.
  Result<StagedFiles> stage(const ZipWriter& archive) {
    za::test::WriteFileBytes(archivePath_, archive.Build().bytes);
    return stageRelease(za::test::Utf8Path(archivePath_), installation(), download(), "1.0.1",
                        prompt_, nullptr,
                        [this](const std::string& line) { notes_.push_back(line); });
  }
  // The installation path ends with a slash and the download path does not; stageRelease receives
  // them in this form.
  std::string installation() const { return za::test::Utf8Path(scratch_ / "app") + "/"; }
  std::string download() const { return za::test::Utf8Path(scratch_ / "app" / "download"); }
  // staged("") is the staging folder itself.
  fs::path staged(const std::string& name) const {
    return scratch_ / "app" / "download" / kStagingName / name;
  }

  za::test::TempDir scratch_;
  // Built from scratch_, so it depends on scratch_ being declared, and therefore constructed,
  // first.
  const fs::path archivePath_ = scratch_ / "release.zip";
  za::test::ScriptedPrompt prompt_;
  std::vector<std::string> notes_;  // what the user answered, as the log gets it
};

// Items a.txt, b.txt and c.txt, each enciphered with the password "giusta".
ZipWriter encryptedItems() {
  ZipWriter archive;
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
    const std::string content = "dati";
    ZipEntry entry = za::test::StoredEntry(name, content);
    const std::vector<uint8_t> plain(content.begin(), content.end());
    entry.crc32 = za::test::Crc32Of(plain);
    // The traditional cipher's check byte is the top byte of the plain content's CRC-32. Flag bit
    // 0 marks the entry as encrypted, and the size recorded is that of the plain content.
    entry.data =
        za::test::EncryptTraditional("giusta", static_cast<uint8_t>(*entry.crc32 >> 24), plain);
    entry.flags = 0x1;
    entry.uncompressedSize = static_cast<uint32_t>(content.size());
    archive.Add(entry);
  }
  return archive;
}

// Each refusal is of kind Refused with an exact reason: the refused name followed by a period, or
// the empty-archive text followed by a period.
TEST_F(ReleaseStaging, RefusalsNameTheirCheckAndLeaveNoStagingFolder) {
  const struct {
    const char* name;
    ZipWriter archive;
    std::string reason;
  } cases[] = {
      {"outside", ZipWriter().Add(za::test::StoredEntry("../fuori.txt", "x")),
       std::string(texts::kNameRefused) + "../fuori.txt."},
      {"the updater's own", ZipWriter().Add(za::test::StoredEntry("Download/x.txt", "x")),
       std::string(texts::kNameRefused) + "Download/x.txt."},
      {"empty", ZipWriter(), std::string(texts::kArchiveEmpty) + "."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Result<StagedFiles> result = stage(c.archive);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.kind(), ProblemKind::Refused);
    EXPECT_EQ(result.reason(), c.reason);
    // symlink_status does not follow links, so a link left under the staging folder's name would
    // count as existing.
    EXPECT_FALSE(fs::exists(fs::symlink_status(staged(""))));
  }
}

TEST_F(ReleaseStaging, AMissingArchiveIsNotCreated) {
  const Result<StagedFiles> result =
      stageRelease(za::test::Utf8Path(archivePath_), installation(), download(), "1.0.1", prompt_);
  ASSERT_FALSE(result);
  // The reason names the archive's path, and staging must not create the missing file as a side
  // effect.
  EXPECT_EQ(result.reason(), texts::kArchiveMissing + za::test::Utf8Path(archivePath_) + ".");
  EXPECT_FALSE(fs::exists(archivePath_));
}

// Every item that failed is named up to the message's room, then counted.
TEST_F(ReleaseStaging, FailedItemsAreNamedThenCounted) {
  // All seventeen items fail. The reason names f0 to f14, fifteen items, and counts the remaining
  // two as kMoreItems followed by 2.
  constexpr int kItems = 17;
  ZipWriter archive;
  for (int i = 0; i < kItems; ++i) {
    ZipEntry entry = za::test::StoredEntry("f" + std::to_string(i) + ".txt", "dati");
    entry.crc32 = 0;  // fails its check
    archive.Add(entry);
    // One Ignore answer per item lets staging go on past each failure, so every failure is
    // gathered.
    prompt_.answers.push_back(za::TModalResult::Ignore);
  }
  const Result<StagedFiles> result = stage(archive);
  ASSERT_FALSE(result);
  const std::string& reason = result.reason();
  EXPECT_EQ(reason.rfind(texts::kItemsFailed, 0), 0u) << reason;
  EXPECT_NE(reason.find("\nf0.txt: "), std::string::npos) << reason;
  EXPECT_NE(reason.find("\nf14.txt: "), std::string::npos) << reason;
  EXPECT_EQ(reason.find("\nf15.txt: "), std::string::npos) << reason;
  EXPECT_NE(reason.find(std::string("\n") + texts::kMoreItems + "2"), std::string::npos) << reason;
  EXPECT_FALSE(fs::exists(fs::symlink_status(staged(""))));
}

// A cancelled password request already keeps the release out: the other
// encrypted items are passed over without asking again, and each is named.
TEST_F(ReleaseStaging, NoPasswordIsAskedForAfterACancel) {
  const Result<StagedFiles> result = stage(encryptedItems());  // the prompt cancels
  ASSERT_FALSE(result);
  // Only a.txt is asked for. b.txt and c.txt are passed over, yet all three are named as skipped
  // in the reason.
  EXPECT_EQ(prompt_.passwordRequests, std::vector<std::string>{"a.txt"});
  for (const char* name : {"a.txt", "b.txt", "c.txt"})
    EXPECT_NE(result.reason().find(std::string("\n") + name + ": " + texts::kItemSkipped),
              std::string::npos)
        << result.reason();
}

// Each password request is noted with its item and whether a password was
// typed, a second request for the same item as the wrong password's; the
// password itself never.
TEST_F(ReleaseStaging, EachPasswordAnswerIsNotedWithoutThePassword) {
  // A note is the item's request text, then kLogPasswordAgain for a repeat request, then ": " and
  // the outcome. Items passed over after a cancel get kLogPasswordNotAsked.
  const std::string a = texts::kLogPasswordFor + std::string("a.txt\"");
  const std::string notAsked = std::string(": ") + texts::kLogPasswordNotAsked;
  const struct {
    const char* name;
    std::vector<std::string> typed;
    bool staged;
    std::vector<std::string> notes;
  } cases[] = {
      {"right", {"giusta"}, true, {a + ": " + texts::kLogPasswordGiven}},
      {"wrong, then right",
       {"sbagliata", "giusta"},
       true,
       {a + ": " + texts::kLogPasswordGiven,
        a + texts::kLogPasswordAgain + ": " + texts::kLogPasswordGiven}},
      {"wrong, then cancelled",
       {"sbagliata"},
       false,
       {a + ": " + texts::kLogPasswordGiven,
        a + texts::kLogPasswordAgain + ": " + texts::kLogPasswordNotGiven,
        texts::kLogPasswordFor + std::string("b.txt\"") + notAsked,
        texts::kLogPasswordFor + std::string("c.txt\"") + notAsked}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    notes_.clear();
    // Each typed entry answers one request. In the third case nothing is left for the repeat
    // request, which is noted as not given and keeps the release from staging.
    prompt_.passwords.assign(c.typed.begin(), c.typed.end());
    EXPECT_EQ(stage(encryptedItems()).ok(), c.staged);
    EXPECT_EQ(notes_, c.notes);
    // No note may contain any typed password, whether right or wrong.
    for (const std::string& note : notes_)
      for (const std::string& password : c.typed)
        EXPECT_EQ(note.find(password), std::string::npos) << note;
  }
}

#ifndef _WIN32
// lstat reads a link itself, not what it leads to. Only the permission bits are kept, and a path
// that cannot be read gives 0.
mode_t modeOf(const fs::path& path) {
  struct stat status;
  return ::lstat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// A staged file without permission bits of its own takes those of the
// installed regular file it replaces, never those of what an installed link
// leads to.
TEST_F(ReleaseStaging, PermissionsComeFromTheInstalledFileItself) {
  // fresh shows the mode a new file gets under the current umask; this is the expected mode when
  // there is no regular installed file to copy from.
  const fs::path fresh = scratch_ / "fresh";
  std::ofstream(fresh).put('x');
  const mode_t freshMode = modeOf(fresh);
  // outside is set to 0750 and must keep that mode after staging.
  const fs::path outside = scratch_ / "outside";
  std::ofstream(outside).put('x');
  ::chmod(outside.c_str(), 0750);

  // Worked cases: 0750 is copied as it is. 0550 gains the owner's write bit, giving 0750. A DOS
  // read-only item clears every write bit of 0755, giving 0555. A link gives the fresh file's
  // mode.
  const struct {
    const char* name;
    mode_t installed;  // 0: a link to the outside file
    uint32_t dosAttributes;
    mode_t expected;
  } cases[] = {
      {"executable", 0750, 0, 0750},
      {"not writable", 0550, 0, 0750},
      {"read-only item", 0755, za::faReadOnly, 0555},
      {"link", 0, 0, freshMode},
  };
  ZipWriter archive;
  for (const auto& c : cases) {
    const fs::path installed = scratch_ / "app" / c.name;
    if (c.installed == 0) {
      // The installed entry is a link to outside, so its own mode must not be used.
      fs::create_symlink(outside, installed);
    } else {
      std::ofstream(installed).put('x');
      ::chmod(installed.c_str(), c.installed);
    }
    ZipEntry entry = za::test::StoredEntry(c.name, "nuovo");
    // faArchive carries no permission bits, so the mode comes from the installed file; faReadOnly
    // is added only in the case that asks for it.
    entry.externalAttributes = za::faArchive | c.dosAttributes;
    archive.Add(entry);
  }
  const Result<StagedFiles> result = stage(archive);
  ASSERT_TRUE(result) << result.reason();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(modeOf(staged(c.name)), c.expected);
    // Every item, including the one replacing a link, is in the staged set.
    EXPECT_EQ(result->count(c.name), 1u);
  }
  EXPECT_EQ(modeOf(outside), 0750u);
}
#endif

// A release fetched in parts stages just the items named, each only when
// its content has the SHA-256 given: a right CRC is not enough.
TEST_F(ReleaseStaging, OnlyTheNamedItemsAreStagedEachWithItsDigest) {
  ZipWriter archive;
  archive.Add(za::test::StoredEntry("uno.txt", "uno"))
      .Add(za::test::StoredEntry("due.txt", "due"))
      .Add(za::test::StoredEntry("cartella/tre.txt", "tre"));
  za::test::WriteFileBytes(archivePath_, archive.Build().bytes);
  // stageOnly passes a map from item names to their SHA-256. Items not in the map are neither
  // checked nor staged.
  const auto stageOnly = [&](const ItemDigests& only) {
    return stageRelease(za::test::Utf8Path(archivePath_), installation(), download(), "1.0.1",
                        prompt_, &only);
  };

  // due.txt is left off the list and must not be staged, while cartella/tre.txt is staged inside
  // its folder.
  const Result<StagedFiles> written =
      stageOnly({{"uno.txt", Sha256OfText("uno")}, {"cartella/tre.txt", Sha256OfText("tre")}});
  ASSERT_TRUE(written) << written.reason();
  EXPECT_EQ(written->count("uno.txt"), 1u);
  EXPECT_EQ(written->count("cartella/tre.txt"), 1u);
  EXPECT_EQ(written->count("due.txt"), 0u);
  EXPECT_TRUE(fs::exists(staged("cartella/tre.txt")));
  EXPECT_FALSE(fs::exists(staged("due.txt")));

  // uno.txt's CRC is right but the listed digest is of other text, so the release is refused,
  // uno.txt is reported with kItemNotAsListed, and no staging folder remains.
  const Result<StagedFiles> refused = stageOnly({{"uno.txt", Sha256OfText("altro")}});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.kind(), ProblemKind::Refused);
  EXPECT_NE(refused.reason().find(std::string("\nuno.txt: ") + texts::kItemNotAsListed),
            std::string::npos)
      << refused.reason();
  EXPECT_FALSE(fs::exists(fs::symlink_status(staged(""))));
}

}  // namespace
}  // namespace tervane
