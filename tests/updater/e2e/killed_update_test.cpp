// The updater killed with SIGKILL while it stages a release, and at every
// step of the swap: afterwards every file of the installation is the old
// release's or every file is the new release's, never a mix.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/updater/e2e/unattended_fixture.h"
#include "updater/common/texts.h"
#include "updater/platform/update_lock.h"
#include "updater/record/installed_release.h"
#include "updater/record/run_log.h"
#include "updater/swap/swap_layout.h"

namespace tervane::test {
namespace {

namespace fs = std::filesystem;

// Enough items that the extraction is still running a good while after the
// first of them are in place; the updater also runs at the lowest priority
// so that a busy machine slows it rather than the test.
constexpr int kItems = 500;
constexpr size_t kItemSize = 4 << 10;
constexpr int kStagedBeforeTheKill = 10;

std::string itemName(int index) {
  char name[32];
  std::snprintf(name, sizeof name, "dati/f%04d.bin", index);
  return name;
}

std::string randomBytes(std::mt19937& random) {
  std::string bytes(kItemSize, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

class KilledUpdate : public Unattended {
 protected:
  void SetUp() override {
    Unattended::SetUp();
    if (IsSkipped() || HasFailure()) return;
    std::mt19937 random(7);
    const fs::path tree = folder / "release";
    for (int i = 0; i < kItems; ++i) {
      writeFile(installation / itemName(i), randomBytes(random));
      writeFile(tree / itemName(i), randomBytes(random));
    }
    runIn(tree, "touch -t 202403151100 dati/* && rm '" + archive().string() +
                    "' && printf '%s\\n' dati/* tervane.exe doc/leggimi.txt bin/strumento.sh | "
                    "zip -qX -0 -@ '" +
                    archive().string() + "'");
  }

  // Waits until the first `count` items are staged (they are extracted in
  // name order); false after a minute.
  bool itemsStaged(int count) {
    const fs::path last = installation / kStagingFolder / itemName(count - 1);
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (std::chrono::steady_clock::now() < until) {
      if (fs::exists(last)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
};

TEST_F(KilledUpdate, WhileStagingLeavesTheInstallationAsItWas) {
  database->addRelease("1.0.1");
  const FolderState old = stateOf(installation, kNotCompared);
  FolderState release = stateOf(folder / "release");

  auto updater = start("", {"nice", "-n", "19"});
  ASSERT_TRUE(itemsStaged(kStagedBeforeTheKill)) << ReadFileText(folder / "out.txt");
  updater->sendSignal(SIGKILL);
  EXPECT_EQ(finish(*updater), 128 + SIGKILL);
  EXPECT_EQ(stateOf(installation, kNotCompared), old);
  EXPECT_EQ(ReadFileText(installation / "avvii.log"), "");

  // The next run clears the staging folder, and installs the release whole.
  EXPECT_EQ(run(), 0) << out << err;
  release[kInstalledReleaseFile] = stateOf(installation).at(kInstalledReleaseFile);
  EXPECT_EQ(stateOf(installation, kNotCompared), release);
  EXPECT_EQ(stateOf(installation / "download", {kRunLogFile, kUpdateLockFile}).size(), 1u)
      << "more than the archive is left";
  EXPECT_TRUE(started("1.0.1"));
}

// The release of the fixture: new and replaced files, and a new folder.
class KilledSwap : public Unattended {};

TEST_F(KilledSwap, AtEveryStepEndsAllOldOrAllNew) {
  database->addRelease("1.0.1");
  const fs::path pristine = folder / "pristine";
  runIn(folder, "cp -a tervane pristine");
  const FolderState old = stateOf(installation, kNotCompared);
  FolderState release = stateOf(folder / "release");
  release[kInstalledReleaseFile] = {"1.0.1\n", 0, 0};
  const fs::path published = archive().string() + ".published";

  int rolledBackSwaps = 0;
  int completedSwaps = 0;
  int step = 1;
  for (;; ++step) {
    SCOPED_TRACE("killed after step " + std::to_string(step));
    runIn(folder, "rm -rf tervane && cp -a pristine tervane");
    if (fs::exists(published)) fs::rename(published, archive());
    program = TERVANE_UPDATER_KILLABLE_PATH;
    auto updater =
        start("", {"env", "TERVANE_UPDATER_KILL_AFTER_SWAP_STEP=" + std::to_string(step)});
    const int status = finish(*updater);
    program = TERVANE_UPDATER_PATH;
    if (status == 0) break;  // every step was taken
    ASSERT_EQ(status, 128 + SIGKILL) << out << err;

    // The next start finishes the swap before anything else; with no
    // archive to download it changes nothing after that.
    fs::rename(archive(), published);
    run();
    FolderState now = stateOf(installation, kNotCompared);
    if (const auto record = now.find(kInstalledReleaseFile); record != now.end())
      record->second.modified = record->second.mode = 0;
    const bool completed = out.find(texts::kRecoveredCompletedCleanUp) != std::string::npos;
    const bool rolledBack = out.find(texts::kRecoveredRolledBack) != std::string::npos;
    // Killed after its last step, the swap has nothing left to finish.
    ASSERT_FALSE(completed && rolledBack) << out;
    EXPECT_EQ(now, rolledBack ? old : release) << out;
    // Tervane is started again either way; waiting for it also keeps its
    // start from racing the next round's fresh copy of the installation.
    EXPECT_TRUE(started(rolledBack ? "1.0.0.0" : "1.0.1"));
    rolledBackSwaps += rolledBack;
    completedSwaps += completed;
    FolderState download = stateOf(installation / "download", {kRunLogFile, kUpdateLockFile});
    download.erase("aggiorna.zip");
    EXPECT_TRUE(download.empty()) << "the swap left " << download.begin()->first;
  }
  EXPECT_GE(step, 10) << "fewer steps than the release has files";
  EXPECT_GT(rolledBackSwaps, 0);
  EXPECT_GT(completedSwaps, 0);
}

}  // namespace
}  // namespace tervane::test
