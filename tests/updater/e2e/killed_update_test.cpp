// The updater killed with SIGKILL in the middle of the extraction: every
// file of the installation is whole, in its old or its new version, and the
// next run completes the update.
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

namespace tervane::test {
namespace {

namespace fs = std::filesystem;

// Enough items that the extraction is still running a good while after the
// first of them are in place; the updater also runs at the lowest priority
// so that a busy machine slows it rather than the test.
constexpr int kItems = 500;
constexpr size_t kItemSize = 4 << 10;
constexpr int kReplacedBeforeTheKill = 10;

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

  // Waits until the first `count` items are in place (they are extracted
  // in name order); false after a minute.
  bool itemsReplaced(int count) {
    const std::string last = ReadFileText(folder / "release" / itemName(count - 1));
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (std::chrono::steady_clock::now() < until) {
      if (ReadFileText(installation / itemName(count - 1)) == last) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
};

TEST_F(KilledUpdate, LeavesWholeFilesAndTheNextRunCompletesTheUpdate) {
  database->addRelease("1.0.1");
  const FolderState old = stateOf(installation, kNotCompared);
  const FolderState release = stateOf(folder / "release");

  auto updater = start("", {"nice", "-n", "19"});
  ASSERT_TRUE(itemsReplaced(kReplacedBeforeTheKill)) << ReadFileText(folder / "out.txt");
  updater->sendSignal(SIGKILL);
  EXPECT_EQ(finish(*updater), 128 + SIGKILL);

  // Each file is whole; an item being written when the kill came leaves
  // its hidden temporary file beside its target.
  const FolderState now = stateOf(installation, kNotCompared);
  int keptOld = 0;
  int replaced = 0;
  std::vector<std::string> leftovers;
  for (const auto& [name, state] : now) {
    const bool isOld = old.count(name) > 0 && old.at(name) == state;
    const bool isNew = release.count(name) > 0 && release.at(name) == state;
    if (old.count(name) == 0 && release.count(name) == 0) {
      leftovers.push_back(name);
      continue;
    }
    EXPECT_TRUE(isOld || isNew) << name << " is neither its old nor its new version";
    keptOld += isOld;
    replaced += isNew;
  }
  for (const auto& [name, state] : old) EXPECT_TRUE(now.count(name) > 0) << name << " lost";
  EXPECT_GE(replaced, kReplacedBeforeTheKill);
  ASSERT_GT(keptOld, 0) << "the extraction ended before the kill came";
  EXPECT_LE(leftovers.size(), 1u);
  for (const std::string& name : leftovers)
    EXPECT_EQ(fs::path(name).filename().string().rfind(".za-extract-", 0), 0u) << name;
  EXPECT_EQ(ReadFileText(installation / "avvii.log"), "");

  // The release row is still newer than what the updater knows as current,
  // so the next run offers, downloads and installs it again, whole.
  EXPECT_EQ(run(), 0) << out << err;
  EXPECT_EQ(stateOf(installation, kNotCompared), release);
  EXPECT_TRUE(started("1.0.1"));
  EXPECT_EQ(database->value("SELECT COUNT(*) FROM newversiontest"), "2");
}

}  // namespace
}  // namespace tervane::test
