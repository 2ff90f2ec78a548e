// A signed release whose manifest lists its items, updated over an
// installation that holds most of its files already: the real executable
// against the local HTTP server, in each way a server may answer ranges.
// Whatever the server does, the installation ends as the release, byte for
// byte, or exactly as it was; bytes are counted where the server sends them.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/updater/e2e/unattended_fixture.h"
#include "updater/record/installed_release.h"
#include "updater/record/run_log.h"

namespace tervane::test {
namespace {

namespace fs = std::filesystem;

constexpr int kDataFiles = 40;
constexpr size_t kDataFileSize = 32 << 10;
// Far apart in the archive: no merged range reaches from one to another.
constexpr int kChangedDataFiles[] = {3, 17, 31};

// Bytes that no archiver packs smaller, the same for the same seed.
std::string incompressible(size_t size, uint32_t seed) {
  std::string bytes(size, '\0');
  uint32_t state = seed * 2654435761u + 1;
  for (char& c : bytes) {
    state = state * 1664525u + 1013904223u;
    c = static_cast<char>(state >> 24);
  }
  return bytes;
}

std::string dataName(int i) { return "dati/file" + std::to_string(i) + ".bin"; }

// Each file's contents, by relative path.
std::map<std::string, std::string> contentsOf(const fs::path& folder,
                                              const std::set<std::string>& skipped) {
  std::map<std::string, std::string> contents;
  for (const auto& [path, state] : stateOf(folder, skipped)) contents[path] = state.contents;
  return contents;
}

// What the run must come to on a server.
enum class Expected { InParts, InPartsAgain, Whole, Refused };

class DifferentialUpdate : public Unattended {
 protected:
  void SetUp() override {
    Unattended::SetUp();
    if (IsSkipped()) return;
    // The installation and the release share the data files but three.
    for (int i = 0; i < kDataFiles; ++i) {
      writeFile(installation / dataName(i), incompressible(kDataFileSize, i));
      bool changed = false;
      for (int c : kChangedDataFiles) changed = changed || c == i;
      writeFile(folder / "release" / dataName(i),
                incompressible(kDataFileSize, changed ? 1000 + i : i));
    }
    repack();
    runIn(folder, "openssl genpkey -algorithm ed25519 -out vendor.pem");
    runIn(folder, "openssl pkey -in vendor.pem -pubout -out vendor.pub.pem");
    sign();
    std::string key = ReadFileText(folder / "vendor.pub.pem");
    for (char& c : key)
      if (c == '\n') c = ' ';
    keySettings = "[security]\npublic_key = " + key + "\n";
  }

  // Packs the release tree into the archive.
  void repack() {
    fs::remove(archive());
    runIn(folder / "release", "zip -qrX '" + archive().string() + "' .");
  }

  void sign() {
    runIn(folder,
          std::string(TERVANE_SIGN_RELEASE) + " '" + archive().string() + "' 1.0.1 vendor.pem");
  }

  // What the changed files hold: the least any fetch of them sends.
  int64_t changedContent() const {
    int64_t bytes = 0;
    for (const std::string name : {"tervane.exe", "doc/leggimi.txt", "bin/strumento.sh"})
      bytes += static_cast<int64_t>(fs::file_size(folder / "release" / name));
    return bytes + static_cast<int64_t>(std::size(kChangedDataFiles) * kDataFileSize);
  }

  // The manifest, its signature, the item list and the directory.
  int64_t describingBytes() const {
    const std::string manifest = ReadFileText(folder / "web/zel/aggiorna.manifest");
    const auto at = manifest.find("directory_offset=") + std::strlen("directory_offset=");
    const int64_t directory = static_cast<int64_t>(fs::file_size(archive())) -
                              std::stoll(manifest.substr(at, manifest.find('\n', at) - at));
    int64_t bytes = directory;
    for (const char* name : {"aggiorna.manifest", "aggiorna.manifest.sig", "aggiorna.items"})
      bytes += static_cast<int64_t>(fs::file_size(folder / "web/zel" / name));
    return bytes;
  }

  std::string runLog() const { return ReadFileText(installation / "download" / kRunLogFile); }

  // The installation is the release, file by file, or exactly as it was.
  void expectReleaseOrUnchanged(int status, const FolderState& before) {
    if (status == 0) {
      std::map<std::string, std::string> installed = contentsOf(installation, kNotCompared);
      installed.erase(kInstalledReleaseFile);
      EXPECT_EQ(installed, contentsOf(folder / "release", {}));
      EXPECT_TRUE(started("1.0.1"));
    } else {
      EXPECT_EQ(status, 2) << out << err;
      EXPECT_EQ(stateOf(installation, kNotCompared), before);
      EXPECT_TRUE(started("1.0.0.0"));
    }
  }

  std::string keySettings;
};

struct ServerCase {
  const char* name;
  const char* fault;  // the path prefix of the server's way, empty: ranges honoured
  Expected expected;
  const char* reason = "";  // of a refusal: part of stderr
};

void PrintTo(const ServerCase& c, std::ostream* out) { *out << c.name; }

class DifferentialServers : public DifferentialUpdate,
                            public ::testing::WithParamInterface<ServerCase> {};

TEST_P(DifferentialServers, InstallTheReleaseWholeOrLeaveTheInstallation) {
  const ServerCase& c = GetParam();
  database->addRelease("1.0.1");
  webHost += c.fault;
  // For the server that replaces it: the archive that follows its directory.
  if (std::string(c.fault) == "/fault/replaced") {
    fs::copy_file(archive(), folder / "web/zel/aggiorna.zip.next");
    runIn(folder / "web/zel", "zip -qd aggiorna.zip.next doc/leggimi.txt");
  }
  const FolderState before = stateOf(installation, kNotCompared);
  const int status = run(keySettings);
  expectReleaseOrUnchanged(status, before);

  const int64_t archiveSize = static_cast<int64_t>(fs::file_size(archive()));
  const int64_t sent = server->BodyBytesSent();
  switch (c.expected) {
    case Expected::InParts:
      ASSERT_EQ(status, 0) << out << err;
      // The changed items (headers and all) and what describes the release.
      EXPECT_GE(sent, changedContent() + describingBytes());
      EXPECT_LE(sent, changedContent() + describingBytes() + 2048) << runLog();
      EXPECT_NE(out.find("6 file modificati su 43: "), std::string::npos) << out;
      EXPECT_NE(runLog().find("Modificato: dati/file17.bin"), std::string::npos);
      EXPECT_EQ(runLog().find("Modificato: dati/file18.bin"), std::string::npos);
      // The unchanged files were left as they were.
      EXPECT_EQ(stateOf(installation, kNotCompared).at(dataName(18)), before.at(dataName(18)));
      break;
    case Expected::InPartsAgain:
      ASSERT_EQ(status, 0) << out << err;
      EXPECT_LT(sent, archiveSize / 2);
      EXPECT_NE(runLog().find("Scaricati in parte: "), std::string::npos) << runLog();
      break;
    case Expected::Whole:
      ASSERT_EQ(status, 0) << out << err;
      EXPECT_GE(sent, archiveSize);
      EXPECT_NE(runLog().find("Download dell'intero archivio: "), std::string::npos) << runLog();
      break;
    case Expected::Refused:
      EXPECT_EQ(status, 2) << out << err;
      EXPECT_NE(err.find(c.reason), std::string::npos) << err;
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Servers, DifferentialServers,
    ::testing::Values(ServerCase{"HonoursRanges", "", Expected::InParts},
                      ServerCase{"IgnoresRanges", "/fault/no-range", Expected::Whole},
                      ServerCase{"RefusesRanges", "/fault/range-501", Expected::Whole},
                      ServerCase{"SendsAnotherRange", "/fault/range-other", Expected::Whole},
                      ServerCase{"NamesNoSize", "/fault/range-malformed", Expected::Whole},
                      // Each part fails its item's check, asked for once more too.
                      ServerCase{"ShiftsTheBytes", "/fault/range-shifted", Expected::Refused,
                                 "un file scaricato in parte non corrisponde"},
                      // A part fails its items' check, then each comes right alone.
                      ServerCase{"ShiftsOnePart", "/fault/range-shifted-once",
                                 Expected::InPartsAgain},
                      // The archive that follows is sent whole, and checked whole.
                      ServerCase{"ReplacesTheArchive", "/fault/replaced", Expected::Refused,
                                 "dimensione o SHA-256 dell'archivio scaricato"}),
    [](const auto& info) { return std::string(info.param.name); });

// Without the vendor's key nothing vouches for a part: the archive is
// downloaded whole, as it always was.
TEST_F(DifferentialUpdate, WithoutAKeyTheArchiveIsDownloadedWhole) {
  database->addRelease("1.0.1");
  ASSERT_EQ(run(), 0) << out << err;
  EXPECT_GE(server->BodyBytesSent(), static_cast<int64_t>(fs::file_size(archive())));
  EXPECT_EQ(out.find(" file modificati su "), std::string::npos) << out;
  EXPECT_EQ(ReadFileText(installation / "download" / "aggiorna.zip"), ReadFileText(archive()));
}

// When most of the release differs from the installation, parts save
// little: the archive is downloaded whole.
TEST_F(DifferentialUpdate, AMostlyChangedReleaseIsDownloadedWhole) {
  for (int i = 0; i < kDataFiles; ++i)
    writeFile(folder / "release" / dataName(i), incompressible(kDataFileSize, 5000 + i));
  repack();
  sign();
  database->addRelease("1.0.1");
  const FolderState before = stateOf(installation, kNotCompared);
  const int status = run(keySettings);
  ASSERT_EQ(status, 0) << out << err;
  expectReleaseOrUnchanged(status, before);
  EXPECT_NE(runLog().find("da scaricare quasi tutto l'archivio"), std::string::npos) << runLog();
  EXPECT_EQ(ReadFileText(installation / "download" / "aggiorna.zip"), ReadFileText(archive()));
}

// An installed file that was damaged since is fetched like a changed one.
TEST_F(DifferentialUpdate, ADamagedInstalledFileIsFetchedAgain) {
  std::string damaged = incompressible(kDataFileSize, 9);
  damaged[100] ^= 1;
  writeFile(installation / dataName(9), damaged);
  database->addRelease("1.0.1");
  const FolderState before = stateOf(installation, kNotCompared);
  const int status = run(keySettings);
  ASSERT_EQ(status, 0) << out << err;
  expectReleaseOrUnchanged(status, before);
  EXPECT_NE(out.find("7 file modificati su 43: "), std::string::npos) << out;
}

// The server's answers to range requests so far: "STATUS BYTES PATH RANGE".
std::vector<std::string> rangeAnswers(const fs::path& bytesLog) {
  std::vector<std::string> answers;
  std::ifstream in(bytesLog);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("206 ", 0) == 0) answers.push_back(line);
  return answers;
}

// Killed while parts arrive, the updater leaves the installation as it was;
// its next run asks for none of the parts that had arrived whole, and
// installs the release.
TEST_F(DifferentialUpdate, ARunKilledWhileFetchingPartsIsResumed) {
  database->addRelease("1.0.1");
  const FolderState before = stateOf(installation, kNotCompared);
  const std::string fastHost = webHost;
  webHost += "/fault/slow";
  std::unique_ptr<ChildProcess> first = start(keySettings);
  // The third part asked for: the two before it arrived whole.
  for (int i = 0; i < 1200 && rangeAnswers(folder / "bytes.log").size() < 3; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  first->sendSignal(SIGKILL);
  finish(*first);
  const std::vector<std::string> firstRun = rangeAnswers(folder / "bytes.log");
  ASSERT_GE(firstRun.size(), 3u) << out << err;
  EXPECT_EQ(stateOf(installation, kNotCompared), before);

  webHost = fastHost;
  ASSERT_EQ(run(keySettings), 0) << out << err;
  expectReleaseOrUnchanged(0, before);
  const std::vector<std::string> answers = rangeAnswers(folder / "bytes.log");
  ASSERT_GT(answers.size(), firstRun.size()) << runLog();
  // The range asked for, without the path's fault prefix.
  const auto range = [](const std::string& answer) { return answer.substr(answer.rfind(' ')); };
  for (size_t i = firstRun.size(); i < answers.size(); ++i)
    for (size_t j = 0; j + 1 < firstRun.size(); ++j)
      EXPECT_NE(range(answers[i]), range(firstRun[j])) << answers[i];
}

}  // namespace
}  // namespace tervane::test
