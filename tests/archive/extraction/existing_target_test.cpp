/*
 * Extracts a damaged and a sound item under each overwrite rule over each thing that can stand at
 * the target: nothing, a file, a read-only file, a link, a folder or a link to a folder. For each
 * case it checks the failures reported, what is left at the target, that link destinations are
 * untouched, and that the next item is still extracted. Place sets up the target, the Rule rows
 * give the expected outcome, and the checks afterward derive the expected state from them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "archive/errors.h"
#include "archive/os/unicode.h"
#include "tests/support/archive_fixture.h"
#include "tests/support/zip_writer.h"

namespace za {
namespace {

namespace fs = std::filesystem;

// What stands at an item's target before the extraction.
enum class Standing { Nothing, File, ReadOnlyFile, LinkToFile, DanglingLink, Folder, LinkToFolder };

// Used only to name the case in SCOPED_TRACE output.
const char* NameOf(Standing standing) {
  switch (standing) {
    case Standing::Nothing:
      return "nothing";
    case Standing::File:
      return "file";
    case Standing::ReadOnlyFile:
      return "read-only file";
    case Standing::LinkToFile:
      return "link to a file";
    case Standing::DanglingLink:
      return "dangling link";
    case Standing::Folder:
      return "folder";
    case Standing::LinkToFolder:
      return "link to a folder";
  }
  return "";
}

// The three standings made as symbolic links; they are skipped on Windows and checked to still be
// links afterward.
bool IsLink(Standing standing) {
  return standing == Standing::LinkToFile || standing == Standing::DanglingLink ||
         standing == Standing::LinkToFolder;
}

// Each case gets a fresh old.txt and empty folder in elsewhere as link destinations. They are
// checked at the end to show no link was followed.
void Place(Standing standing, const fs::path& target, const fs::path& elsewhere) {
  test::WriteFileBytes(elsewhere / "old.txt", test::BytesOf("old"));
  fs::create_directory(elsewhere / "folder");
  switch (standing) {
    case Standing::Nothing:
      return;
    case Standing::File:
      test::WriteFileBytes(target, test::BytesOf("old"));
      return;
    case Standing::ReadOnlyFile:
      test::WriteFileBytes(target, test::BytesOf("old"));
      // Dropping the owner's write bit is what makes the file read-only.
      fs::permissions(target, fs::perms::owner_read | fs::perms::group_read);
      return;
    case Standing::LinkToFile:
      fs::create_symlink(elsewhere / "old.txt", target);
      return;
    case Standing::DanglingLink:
      fs::create_symlink(elsewhere / "missing.txt", target);
      return;
    case Standing::Folder:
      fs::create_directory(target);
      return;
    case Standing::LinkToFolder:
      fs::create_directory_symlink(elsewhere / "folder", target);
      return;
  }
}

// Whatever stands at the target, every overwrite rule gives the outcome it
// gives when the target is looked at before anything is decoded: a folder
// (or a link to one) fails a sound or damaged item alike, a file is kept or
// replaced by the rule, and a replaced link is replaced, never followed.
// The items after it are extracted.
TEST(ExistingTargetTest, EveryRuleOverEverythingThatMayStandAtTheTarget) {
  // Each row pairs overwrite options with whether a file, and whether a read-only file, is
  // expected to be replaced.
  struct Rule {
    const char* name;
    TZAOverwriteMode mode;
    bool replaceReadOnly;
    bool replacesFiles;          // a file or link at the target goes
    bool replacesReadOnlyFiles;  // a read-only file goes
  };
  const Rule rules[] = {
      {"always", omAlways, true, true, true},
      {"always, read-only kept", omAlways, false, true, false},
      {"never", omNever, true, false, false},
      {"prompt answered yes", omPrompt, true, true, true},
  };
  const Standing standings[] = {
      Standing::Nothing,      Standing::File,   Standing::ReadOnlyFile, Standing::LinkToFile,
      Standing::DanglingLink, Standing::Folder, Standing::LinkToFolder};
  for (const Rule& rule : rules) {
    for (const Standing standing : standings) {
      for (const bool damaged : {false, true}) {
#ifdef _WIN32
        if (IsLink(standing)) continue;  // links need a privilege on Windows
#endif
        SCOPED_TRACE(std::string(rule.name) + ", " + NameOf(standing) +
                     (damaged ? ", damaged item" : ""));
        test::ZipEntry item = test::DeflatedEntry("app.dll", "new");
        // Flipping the lowest bit of the stored checksum makes the item fail its check after
        // decoding.
        if (damaged) item.crc32 = *item.crc32 ^ 1;
        test::ArchiveFixture fixture(
            test::ZipWriter().Add(item).Add(test::StoredEntry("after.txt", "after")));
        const fs::path target = fixture.TargetFile("app.dll");
        const fs::path elsewhere = fixture.Dir().Path() / "elsewhere";
        fs::create_directory(elsewhere);
        Place(standing, target, elsewhere);

        TZipArchive& archive = fixture.Archive();
        archive.Options.OverwriteMode = rule.mode;
        archive.Options.ReplaceReadOnly = rule.replaceReadOnly;
        // This handler answers every prompt with yes, which is what gives omPrompt the same
        // outcome as omAlways.
        archive.OnConfirmOverwrite = [](TComponent*, const std::u16string&, std::u16string&,
                                        bool& confirm) { confirm = true; };
        std::vector<int32_t> failures;
        // Each failure is recorded and ignored, so extraction goes on to after.txt.
        archive.OnProcessFileFailure = [&](TComponent*, const std::u16string&, TZAProcessOperation,
                                           int32_t nativeError, int32_t, const std::u16string&,
                                           TZAAction& action) {
          failures.push_back(nativeError);
          action = fxaIgnore;
        };
        fixture.ExtractAll();

        // For example, a read-only file under "always, read-only kept" gives goes = false and
        // written = false. The old content stays, and no failure is expected even for a damaged
        // item, because it is never decoded.
        const bool folder = standing == Standing::Folder || standing == Standing::LinkToFolder;
        const bool file = !folder && standing != Standing::Nothing;
        const bool goes =
            standing == Standing::ReadOnlyFile ? rule.replacesReadOnlyFiles : rule.replacesFiles;
        const bool written = !folder && (!file || goes);
        std::vector<int32_t> expectedFailures;
        // A folder or a link to one fails with neCreateOutputFile whether or not the item is
        // damaged. A data failure is expected only where the item would have been written.
        if (folder)
          expectedFailures = {neCreateOutputFile};
        else if (written && damaged)
          expectedFailures = {neEntryDataInvalid};
        EXPECT_EQ(failures, expectedFailures);

        if (folder) {
          EXPECT_TRUE(fs::is_directory(target));
          EXPECT_EQ(fs::is_symlink(target), IsLink(standing));
        } else if (written && !damaged) {
          EXPECT_FALSE(fs::is_symlink(target));
          EXPECT_EQ(test::ReadFileBytes(target), test::BytesOf("new"));
        } else if (standing == Standing::Nothing) {
          // symlink_status sees even a dangling link, so this shows a damaged item leaves nothing
          // behind.
          EXPECT_FALSE(fs::exists(fs::symlink_status(target)));
        } else {
          EXPECT_EQ(fs::is_symlink(target), IsLink(standing));
          // A dangling link has no content to read, so only its being a link is checked.
          if (standing != Standing::DanglingLink)
            EXPECT_EQ(test::ReadFileBytes(target), test::BytesOf("old"));
        }
        // The destinations of the links are unchanged and the folder stays empty, so no replaced
        // link was followed.
        EXPECT_EQ(test::ReadFileBytes(elsewhere / "old.txt"), test::BytesOf("old"));
        EXPECT_TRUE(fs::is_empty(elsewhere / "folder"));
        EXPECT_EQ(test::ReadFileBytes(fixture.TargetFile("after.txt")), test::BytesOf("after"));
      }
    }
  }
}

}  // namespace
}  // namespace za
