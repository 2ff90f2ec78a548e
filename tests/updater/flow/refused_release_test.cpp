// Releases that fail a check, or one of whose items fails, on the servers in
// memory: nothing changes, Tervane is never ended, and the user reads why.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/zip_writer.h"
#include "tests/updater/flow/fake_servers_fixture.h"
#include "updater/common/texts.h"
#include "updater/record/installed_release.h"
#include "updater/stage/item_failure_question.h"

namespace tervane::test {
namespace {

namespace fs = std::filesystem;
using za::test::StoredEntry;
using za::test::ZipWriter;

std::string textOf(const za::test::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Release 1.0.1 of Tervane's executable with one more item.
std::string withTervane(const za::test::ZipEntry& item) {
  return textOf(
      ZipWriter().Add(StoredEntry("tervane.exe", "tervane 1.0.1\n")).Add(item).Build().bytes);
}

std::string damagedSecondItem() {
  auto damaged = StoredEntry("doc/novita.txt", "novità 1.0.1\n");
  damaged.crc32 = 0x12345678;
  return textOf(ZipWriter()
                    .Add(StoredEntry("primo.txt", "1\n"))
                    .Add(damaged)
                    .Add(StoredEntry("tervane.exe", "tervane 1.0.1\n"))
                    .Build()
                    .bytes);
}

std::string overlappingItems() {
  za::test::ZipLayout layout = ZipWriter()
                                   .Add(StoredEntry("tervane.exe", "tervane 1.0.1\n"))
                                   .Add(StoredEntry("doc/novita.txt", "novità\n"))
                                   .Build();
  za::test::PutLE32(layout.bytes, layout.centralHeaders[1] + za::test::kCentralLocalOffset, 0);
  return textOf(layout.bytes);
}

struct RefusedCase {
  const char* name;
  std::string (*archive)();
  std::vector<za::TModalResult> answers;  // to the reader's failure question
  const char* reason;                     // part of the message
  size_t questions = 0;                   // failure questions asked
  std::vector<const char*> logged = {};   // the answers, as the log gives them
};

void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }

const RefusedCase kRefusedCases[] = {
    {"NotAnArchive", [] { return std::string(5000, 'x'); }, {}, texts::kArchiveUnreadable},
    {"CutInHalfServedWhole",
     [] {
       const std::string whole = releaseArchive();
       return whole.substr(0, whole.size() / 2);
     },
     {},
     texts::kArchiveDamaged},
    {"Empty", [] { return textOf(ZipWriter().Build().bytes); }, {}, texts::kArchiveEmpty},
    {"OverlappingItems", overlappingItems, {}, "tervane.exe, doc/novita.txt"},
    {"NameOutside",
     [] { return withTervane(StoredEntry("../fuori.txt", "fuori\n")); },
     {},
     "../fuori.txt"},
    {"UpdatersOwnName",
     [] { return withTervane(StoredEntry(kInstalledReleaseFile, "9.9\n")); },
     {},
     kInstalledReleaseFile},
    {"JournalSpelledAnotherWay",
     [] { return withTervane(StoredEntry("download/./aggiornamento.journal", "staging .\n")); },
     {},
     "download/./aggiornamento.journal"},
    {"IntoTheDownloadFolderByBackslash",
     [] { return withTervane(StoredEntry("Download\\staging\\x", "x")); },
     {},
     "Download\\staging\\x"},
    {"TwoItemsOneName",
     [] { return withTervane(StoredEntry("./tervane.exe", "tervane 6.6.6\n")); },
     {},
     texts::kDuplicateName},
    {"DamagedItemAbort",
     damagedSecondItem,
     {za::TModalResult::Abort},
     "doc/novita.txt: ",
     1,
     {texts::kButtonAbort}},
    {"DamagedItemIgnore",
     damagedSecondItem,
     {za::TModalResult::Ignore},
     "doc/novita.txt: ",
     1,
     {texts::kButtonIgnore}},
    {"DamagedItemRetryThenIgnore",
     damagedSecondItem,
     {za::TModalResult::Retry, za::TModalResult::Ignore},
     "doc/novita.txt: ",
     2,
     {texts::kButtonRetry, texts::kButtonIgnore}},
    // A box closed without an answer stops the extraction.
    {"DamagedItemBoxClosed", damagedSecondItem, {}, "doc/novita.txt: ", 1, {texts::kButtonAbort}},
};

class RefusedRelease : public FakeServersFixture,
                       public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedRelease, ChangesNothing) {
  const RefusedCase& c = GetParam();
  publish("aggiorna.zip", c.archive());
  window.prompts.answers.assign(c.answers.begin(), c.answers.end());
  const FolderState before = installationState();
  runUpdate();
  expectUnchanged(before, UpdateOutcome::NotInstalled, c.reason);
  EXPECT_EQ(window.prompts.questions.size(), c.questions);
  EXPECT_FALSE(fs::exists(appFolder / kInstalledReleaseFile));
  // The log says which item each question was about and what was answered.
  std::vector<std::string> answers;
  for (const std::string& line : logLines())
    if (line.rfind(texts::kItemFailedBefore, 0) == 0) answers.push_back(line);
  ASSERT_EQ(answers.size(), c.logged.size());
  for (size_t i = 0; i < answers.size(); ++i) {
    const std::string answer = texts::kLogAnswer + std::string(c.logged[i]);
    EXPECT_EQ(answers[i].rfind(texts::kItemFailedBefore + std::string("doc/novita.txt") +
                                   texts::kLogItemFailedCause,
                               0),
              0u)
        << answers[i];
    EXPECT_EQ(answers[i].substr(answers[i].size() - std::min(answers[i].size(), answer.size())),
              answer);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedRelease, ::testing::ValuesIn(kRefusedCases),
                         [](const auto& info) { return std::string(info.param.name); });

using ReleaseRefusal = FakeServersFixture;

// The reader's question about a damaged item names it in Italian first, the
// reader's cause following as the detail, without its guess at a full disk.
TEST_F(ReleaseRefusal, TheQuestionAboutADamagedItemNamesIt) {
  publish("aggiorna.zip", damagedSecondItem());
  window.prompts.answers = {za::TModalResult::Abort};
  runUpdate();
  ASSERT_EQ(window.prompts.questions.size(), 1u);
  const std::string& asked = window.prompts.questions[0].text;
  const std::string sentence = itemFailureText("doc/novita.txt", "", true);
  EXPECT_EQ(asked.substr(0, sentence.size()), sentence) << asked;
  EXPECT_GT(asked.size(), sentence.size()) << asked;
  EXPECT_EQ(asked.find("possibly disk is full"), std::string::npos) << asked;
}

// An installed folder where the release has a file: refused before Tervane
// is ended, the staged files removed.
TEST_F(ReleaseRefusal, AFolderWhereTheReleaseHasAFileChangesNothing) {
  fs::create_directories(appFolder / "dati" / "archivio");
  publish("aggiorna.zip", withTervane(StoredEntry("dati/archivio", "file")));
  const FolderState before = installationState();
  runUpdate();
  expectUnchanged(before, UpdateOutcome::NotInstalled, "dati/archivio");
  EXPECT_TRUE(fs::is_directory(appFolder / "dati" / "archivio"));
}

}  // namespace
}  // namespace tervane::test
