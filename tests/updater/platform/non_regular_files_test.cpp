// A FIFO, where the updater expects one of its own files, is refused at
// once: nothing it opens is waited on, so nothing planted in the
// installation can stop a run. (Were an open to wait, the test's own time
// bound under the test command would end it.)
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "tests/support/temp_dir.h"
#include "updater/app/settings.h"
#include "updater/common/texts.h"
#include "updater/platform/durable_files.h"
#include "updater/platform/held_file.h"
#include "updater/record/installed_release.h"
#include "updater/record/run_log.h"
#include "updater/swap/interrupted_swap.h"
#include "updater/swap/swap_layout.h"

namespace tervane::test {
namespace {

namespace fs = std::filesystem;
using za::test::ReadFileText;

class NonRegularFiles : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef _WIN32
    GTEST_SKIP() << "no FIFOs in a Windows folder";
#else
    fs::create_directories(folder_ / "download");
    fs::permissions(folder_ / "download", fs::perms::owner_all);
#endif
  }

  void fifoAt(const std::string& name) {
#ifndef _WIN32
    ASSERT_EQ(::mkfifo((folder_ / name).c_str(), 0666), 0) << name;
#endif
  }

  za::test::TempDir scratch_;
  const fs::path folder_ = scratch_.Path();
  const std::string installation_ = folder_.string() + "/";
};

TEST_F(NonRegularFiles, ReadsAndAppendsAreRefusedWithTheirReason) {
  fifoAt("fifo");
  const std::string fifo = (folder_ / "fifo").string();
  const Result<std::string> read = readSmallFile(fifo, 1024);
  ASSERT_FALSE(read);
  EXPECT_EQ(read.reason(), texts::kNotAFile);
  EXPECT_FALSE(appendDurably(fifo, "riga\n"));
  EXPECT_EQ(appendWithinBound(fifo, "riga\n", 1024), BoundedAppend::NotAFile);
  const auto held = HeldFile::open(fifo);
  ASSERT_FALSE(held);
  EXPECT_EQ(held.reason(), texts::kNotAFile);
}

// A FIFO at the name or at the temporary name of a file written whole is
// replaced by the file.
TEST_F(NonRegularFiles, AFileWrittenWholeTakesThePlaceOfAFifo) {
  for (const std::string name : {"giornale", "altro"}) {
    SCOPED_TRACE(name);
    fifoAt(name == "giornale" ? name : name + ".new");
    const std::string path = (folder_ / name).string();
    ASSERT_TRUE(writeFileDurably(path, "testo\n"));
    EXPECT_EQ(ReadFileText(path), "testo\n");
    EXPECT_FALSE(fs::exists(path + ".new"));
  }
}

TEST_F(NonRegularFiles, TheLogPassesOverAFifoAtItsNameOrItsTemporaryName) {
  for (const std::string& name : {std::string(kRunLogFile), std::string(kRunLogFile) + ".new"}) {
    SCOPED_TRACE(name);
    fs::remove(folder_ / "download" / name);
    fifoAt("download/" + name);
    RunLog log(64);
    log.keepIn((folder_ / "download" / kRunLogFile).string());
    for (int i = 0; i < 10; ++i) log.record("2026-01-01 00:00:00", "riga " + std::to_string(i));
  }
}

TEST_F(NonRegularFiles, AFifoInPlaceOfTheInstalledReleaseIsNoRecordAndIsSaidSo) {
  fifoAt(kInstalledReleaseFile);
  const Result<std::string> recorded = readInstalledRelease(installation_);
  ASSERT_FALSE(recorded);
  EXPECT_EQ(recorded.reason(), texts::kNotAFile);
}

TEST_F(NonRegularFiles, AFifoInPlaceOfTheJournalIsReportedAndNothingIsDone) {
  fifoAt(kSwapJournalFile);
  const Result<Recovery> recovery = finishInterruptedSwap(installation_);
  ASSERT_FALSE(recovery);
  EXPECT_NE(recovery.reason().find(texts::kNotAFile), std::string::npos) << recovery.reason();
}

TEST_F(NonRegularFiles, AFifoInPlaceOfTheSettingsFileIsRefused) {
  fifoAt("TervaneUpdater.ini");
#ifndef _WIN32
  ::unsetenv("TERVANE_UPDATER_INI");
#endif
  EXPECT_THROW(loadSettings((folder_ / "TervaneUpdater.ini").string()), SettingsError);
}

}  // namespace
}  // namespace tervane::test
