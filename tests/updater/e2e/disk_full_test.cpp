// The installation folder on a small disk that fills up during the download,
// or has no room for the release beside the installed files: the failure is
// reported, never success, and the installation is exactly as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "tests/updater/e2e/small_disk.h"
#include "tests/updater/e2e/unattended_fixture.h"
#include "updater/platform/update_lock.h"
#include "updater/record/run_log.h"

namespace tervane::test {
namespace {

namespace fs = std::filesystem;

constexpr size_t kDataSize = 4 << 20;

std::string incompressible(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

struct DiskCase {
  const char* name;
  // The tmpfs's size: the old installation holds 4 MiB of data and the
  // archive 4 MiB more; staging the release takes another 4 MiB.
  const char* size;
};

void PrintTo(const DiskCase& c, std::ostream* out) { *out << c.name; }

class FullDisk : public Unattended, public ::testing::WithParamInterface<DiskCase> {
 protected:
  void SetUp() override {
    Unattended::SetUp();
    if (IsSkipped() || HasFailure()) return;
    if (const std::string reason = SmallDisk::unavailable(); !reason.empty())
      GTEST_SKIP() << reason;
    writeFile(installation / "dati" / "archivio.bin", incompressible(kDataSize, 1));
    // The large item comes last, so that the extraction runs out of room
    // only when every other item is already in place.
    const fs::path tree = folder / "release";
    writeFile(tree / "dati" / "archivio.bin", incompressible(kDataSize, 2));
    runIn(tree, "touch -t 202403151100 dati/archivio.bin && rm '" + archive().string() +
                    "' && zip -qX -0 '" + archive().string() +
                    "' doc/leggimi.txt bin/strumento.sh tervane.exe dati/archivio.bin");
  }

  // Runs the update with the installation on the small disk; answers the
  // exit status and leaves what the disk held afterwards in `after`.
  int runOnSmallDisk(const std::string& size) {
    after = folder / "after";
    auto updater = start("", SmallDisk::wrapper(installation, size, after));
    return finish(*updater);
  }

  fs::path after;
};

TEST_P(FullDisk, ReportsTheFailureAndKeepsEveryFileWhole) {
  database->addRelease("1.0.1");
  const FolderState old = stateOf(installation, kNotCompared);

  EXPECT_EQ(runOnSmallDisk(GetParam().size), 2) << out << err;
  EXPECT_EQ(out.find("Aggiornamento effettuato"), std::string::npos) << out;
  EXPECT_EQ(database->value("SELECT COUNT(*) FROM newversiontest"), "1");
  EXPECT_NE(column("controllato"), "NULL");

  // Nothing is left behind but the archive, when it arrived whole.
  EXPECT_EQ(stateOf(after, kNotCompared), old);
  if (std::string(GetParam().name) == "Download") {
    EXPECT_NE(err.find("Download dell'aggiornamento non riuscito"), std::string::npos) << err;
    EXPECT_NE(err.find("No space left on device"), std::string::npos) << err;
    EXPECT_TRUE(stateOf(after / "download", {kRunLogFile, kUpdateLockFile}).empty())
        << "a partial archive is left";
  } else {
    EXPECT_NE(err.find("spazio su disco insufficiente"), std::string::npos) << err;
    EXPECT_EQ(ReadFileText(after / "download" / "aggiorna.zip"), ReadFileText(archive()));
    EXPECT_EQ(stateOf(after / "download", {kRunLogFile, kUpdateLockFile}).size(), 1u)
        << "the staging is left";
  }
}

INSTANTIATE_TEST_SUITE_P(During, FullDisk,
                         ::testing::Values(DiskCase{"Download", "6m"}, DiskCase{"Staging", "10m"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tervane::test
