// The update on the simulated window: the real download component against
// the local HTTP server, the real archive reader, a real database.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "tests/support/local_http_server.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_writer.h"
#include "tests/updater/updater_fixture.h"
#include "updater/core/texts.h"

namespace tervane::test {
namespace {

namespace fs = std::filesystem;
using za::test::Bytes;
using za::test::ReadFileText;
using za::test::ZipWriter;

void writeFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

void writeBytes(const fs::path& path, const Bytes& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// Every file below `folder` with its contents, for "left exactly as it was".
std::map<std::string, std::string> contentsOf(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file())
      files[fs::relative(entry.path(), folder).string()] = ReadFileText(entry.path());
  return files;
}

// A release: Tervane's executable and a file in a folder, deflated, dated
// 2024-01-01 12:00 and made on Unix with the given permission bits.
Bytes releaseArchive(const std::string& release = "1.0.1") {
  auto program = za::test::DeflatedEntry("tervane.exe", "tervane " + release + "\n");
  program.versionMadeBy = (3 << 8) | 20;
  program.externalAttributes = (0100755u << 16) | 0x20;
  return ZipWriter()
      .Add(program)
      .Add(za::test::FolderEntry("doc/"))
      .Add(za::test::StoredEntry("doc/novita.txt", "novità " + release + "\n"))
      .Build()
      .bytes;
}

class UpdateFlow : public UpdaterFixture {
 protected:
  void SetUp() override {
    UpdaterFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    fs::create_directories(folder / "web" / "zel");
    server_.emplace(folder / "web");
    serveFrom("");
    writeFile(appFolder / "tervane.exe", "tervane 1.0.0.0\n");
    writeFile(appFolder / "doc" / "novita.txt", "vecchio\n");
    database->addRelease("1.0.1");
  }
  void TearDown() override {
    server_.reset();
    UpdaterFixture::TearDown();
  }

  // The web path's host part: the server, and a fault prefix when wanted.
  void serveFrom(const std::string& faultPrefix) {
    settings.webHost = "127.0.0.1:" + std::to_string(server_->Port()) + faultPrefix;
  }
  void publish(const Bytes& archive) {
    writeBytes(folder / "web" / "zel" / "aggiorna.zip", archive);
  }
  std::string requests() const { return server_->RequestLog(); }
  fs::path webFolder() const { return folder / "web" / "zel"; }
  void runIn(const fs::path& where, const std::string& command) {
    const std::string line = "cd '" + where.string() + "' && " + command + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(line.c_str()), 0) << command;
  }

  // The check offers the release, then "Scarica aggiornamenti" is pressed.
  void runUpdate() {
    start();
    updater().Timer2Timer();
    ASSERT_EQ(updater().outcome(), UpdateOutcome::Offered);
    updater().scaricaClick();
  }

  // Nothing was installed: the user was told why, Tervane was started again
  // and the window closed.
  // The installation did not go through: the window says so, names the
  // items, starts Tervane and stays open for the user to close.
  void expectIncomplete(const std::string& detail) {
    EXPECT_EQ(updater().outcome(), UpdateOutcome::Incomplete);
    ASSERT_EQ(window.messages.size(), 1u);
    EXPECT_NE(window.messages[0].find(detail), std::string::npos) << window.messages[0];
    EXPECT_EQ(window.text(Element::effettuato), texts::kIncompleto);
    EXPECT_TRUE(window.visible(Element::effettuato));
    EXPECT_FALSE(window.visible(Element::installa));
    EXPECT_EQ(system.started, std::vector<std::string>{(appFolder / "tervane.exe").string()});
    EXPECT_TRUE(window.windowEnabled);
    EXPECT_FALSE(window.closed);
  }

  void expectUnchanged(const std::map<std::string, std::string>& before,
                       const std::string& reason) {
    EXPECT_EQ(contentsOf(appFolder), before);
    ASSERT_EQ(window.messages.size(), 1u);
    EXPECT_NE(window.messages[0].find(reason), std::string::npos) << window.messages[0];
    EXPECT_EQ(system.started, std::vector<std::string>{(appFolder / "tervane.exe").string()});
    EXPECT_TRUE(window.closed);
    EXPECT_FALSE(window.visible(Element::effettuato));
  }

 private:
  std::optional<za::test::LocalHttpServer> server_;
};

TEST_F(UpdateFlow, InstallsTheReleaseAndStartsTervane) {
  publish(releaseArchive());
  fs::create_directories(folder / "elsewhere");
  fs::current_path(folder / "elsewhere");
  runUpdate();

  EXPECT_EQ(updater().outcome(), UpdateOutcome::Updated);
  EXPECT_EQ(ReadFileText(appFolder / "tervane.exe"), "tervane 1.0.1\n");
  EXPECT_EQ(ReadFileText(appFolder / "doc" / "novita.txt"), "novità 1.0.1\n");
  struct stat s;
  ASSERT_EQ(::stat((appFolder / "tervane.exe").c_str(), &s), 0);
  EXPECT_EQ(s.st_mode & 07777, 0755u);
  std::tm local{};
  localtime_r(&s.st_mtime, &local);
  EXPECT_EQ(local.tm_year + 1900, 2024);
  EXPECT_EQ(local.tm_hour, 12);
  // Downloaded into the installation's own "download" folder, whatever the
  // working directory.
  EXPECT_TRUE(fs::exists(appFolder / "download" / "aggiorna.zip"));
  EXPECT_FALSE(fs::exists(folder / "elsewhere" / "download"));

  EXPECT_EQ(system.ended, std::vector<std::string>{"TERVANE.EXE"});
  EXPECT_EQ(system.pauses, std::vector<int>{3});
  EXPECT_EQ(system.started, std::vector<std::string>{(appFolder / "tervane.exe").string()});
  EXPECT_TRUE(window.messages.empty());
  EXPECT_TRUE(window.visible(Element::effettuato));
  EXPECT_FALSE(window.visible(Element::installa));
  EXPECT_TRUE(window.visible(Element::downlhttp));
  EXPECT_FALSE(window.enabled(Element::scarica));
  EXPECT_FALSE(window.windowEnabled);
  EXPECT_TRUE(window.closed);
  ASSERT_EQ(window.transfers.size(), 1u);
  EXPECT_EQ(window.transfers[0].URL, "http://" + settings.webHost + "/zel/aggiorna.zip");
  EXPECT_NE(requests().find("GET /zel/aggiorna.zip WebCopy"), std::string::npos);
}

// An earlier run killed in the middle of the installation left the reader's
// hidden temporary files beside its targets: the next installation removes
// them from the folders it installs into, and nothing else.
TEST_F(UpdateFlow, RemovesTemporaryFilesOfAKilledInstallation) {
  publish(releaseArchive());
  const char* leftovers[] = {".za-extract-0badc0de-7.tmp", "doc/.za-extract-1234abcd-0.tmp"};
  for (const char* name : leftovers) writeFile(appFolder / name, "half");
  const char* kept[] = {"doc/.za-extract-note.txt", "altro/.za-extract-00000000-1.tmp"};
  for (const char* name : kept) writeFile(appFolder / name, "kept");
  runUpdate();

  EXPECT_EQ(updater().outcome(), UpdateOutcome::Updated);
  for (const char* name : leftovers) EXPECT_FALSE(fs::exists(appFolder / name)) << name;
  for (const char* name : kept) EXPECT_EQ(ReadFileText(appFolder / name), "kept") << name;
}

TEST_F(UpdateFlow, UnreadableArchiveIsReportedAndNothingInstalled) {
  publish(za::test::BytesOf(std::string(5000, 'x')));
  const auto before = contentsOf(appFolder);
  runUpdate();
  expectIncomplete(texts::kArchiveUnreadable);
  auto after = contentsOf(appFolder);
  after.erase("download/aggiorna.zip");
  auto expected = before;
  expected.erase("download/aggiorna.zip");
  EXPECT_EQ(after, expected);
}

// Info-ZIP's encryption; with nobody to give the password the item is
// skipped, and the others are installed.
TEST_F(UpdateFlow, SkippedEncryptedItemIsNamed) {
  writeFile(folder / "release" / "tervane.exe", "tervane 1.0.1\n");
  writeFile(folder / "release" / "segreto.txt", "riservato\n");
  runIn(folder / "release",
        "zip -q -P parola " + (webFolder() / "aggiorna.zip").string() + " tervane.exe segreto.txt");
  runUpdate();
  expectIncomplete("segreto.txt: " + std::string(texts::kItemSkipped));
  EXPECT_EQ(window.prompts.passwordRequests.size(), 2u);
  EXPECT_EQ(ReadFileText(appFolder / "tervane.exe"), "tervane 1.0.0.0\n");
}

// A damaged item and "Abort": the item is named with the reader's message,
// the items after it as not reached; the items before it are installed.
TEST_F(UpdateFlow, AbortedInstallationNamesWhatWasNotInstalled) {
  auto damaged = za::test::StoredEntry("doc/novita.txt", "novità 1.0.1\n");
  damaged.crc32 = 0x12345678;
  publish(ZipWriter()
              .Add(za::test::StoredEntry("primo.txt", "1\n"))
              .Add(damaged)
              .Add(za::test::StoredEntry("tervane.exe", "tervane 1.0.1\n"))
              .Build()
              .bytes);
  window.prompts.answers = {za::TModalResult::Abort};
  runUpdate();
  expectIncomplete("doc/novita.txt: ");
  EXPECT_NE(window.messages[0].find("tervane.exe: " + std::string(texts::kItemNotReached)),
            std::string::npos);
  EXPECT_EQ(window.messages[0].find("primo.txt"), std::string::npos);
  ASSERT_EQ(window.prompts.questions.size(), 1u);
  EXPECT_EQ(ReadFileText(appFolder / "primo.txt"), "1\n");
  EXPECT_EQ(ReadFileText(appFolder / "doc" / "novita.txt"), "vecchio\n");
  EXPECT_EQ(ReadFileText(appFolder / "tervane.exe"), "tervane 1.0.0.0\n");
}

// The reader raises in the middle of the installation (an item's local header
// cannot be read): the message gives the error and names the items that were
// not installed, while the ones before it are.
TEST_F(UpdateFlow, ErrorInTheMiddleNamesWhatWasNotInstalled) {
  za::test::ZipLayout layout = ZipWriter()
                                   .Add(za::test::StoredEntry("primo.txt", "1\n"))
                                   .Add(za::test::StoredEntry("tervane.exe", "tervane 1.0.1\n"))
                                   .Build();
  za::test::PutLE32(layout.bytes, layout.centralHeaders[1] + za::test::kCentralLocalOffset,
                    static_cast<uint32_t>(layout.bytes.size() - 10));
  publish(layout.bytes);
  runUpdate();
  expectIncomplete(texts::kArchiveUnreadable);
  EXPECT_NE(window.messages[0].find("tervane.exe: "), std::string::npos) << window.messages[0];
  EXPECT_EQ(window.messages[0].find("primo.txt"), std::string::npos) << window.messages[0];
  EXPECT_EQ(ReadFileText(appFolder / "primo.txt"), "1\n");
  EXPECT_EQ(ReadFileText(appFolder / "tervane.exe"), "tervane 1.0.0.0\n");
}

// Releases signed with the vendor's key: installed only when the signature
// beside the archive verifies it.
class SignedRelease : public UpdateFlow {
 protected:
  void SetUp() override {
    UpdateFlow::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    publish(releaseArchive());
    runIn(folder, "openssl genpkey -algorithm ed25519 -out vendor.pem");
    runIn(folder, "openssl pkey -in vendor.pem -pubout -out vendor.pub.pem");
    settings.releasePublicKey = ReadFileText(folder / "vendor.pub.pem");
  }
  void sign(const std::string& key) {
    runIn(folder, "openssl pkeyutl -sign -rawin -inkey " + key + " -in " +
                      (webFolder() / "aggiorna.zip").string() + " -out " +
                      (webFolder() / "aggiorna.zip.sig").string());
  }
};

TEST_F(SignedRelease, GoodSignatureIsInstalled) {
  sign("vendor.pem");
  runUpdate();
  EXPECT_EQ(updater().outcome(), UpdateOutcome::Updated);
  EXPECT_EQ(ReadFileText(appFolder / "tervane.exe"), "tervane 1.0.1\n");
  EXPECT_NE(requests().find("GET /zel/aggiorna.zip.sig WebCopy"), std::string::npos);
}

TEST_F(SignedRelease, SignatureOfAnotherKeyInstallsNothing) {
  runIn(folder, "openssl genpkey -algorithm ed25519 -out other.pem");
  sign("other.pem");
  const auto before = contentsOf(appFolder);
  runUpdate();
  EXPECT_EQ(updater().outcome(), UpdateOutcome::Refused);
  auto after = contentsOf(appFolder);
  EXPECT_EQ(after.erase("download/aggiorna.zip") + after.erase("download/aggiorna.zip.sig"), 2u);
  EXPECT_EQ(after, before);
  EXPECT_NE(window.messages.at(0).find(texts::kSignatureRefused), std::string::npos);
  EXPECT_TRUE(window.closed);
}

TEST_F(SignedRelease, MissingSignatureInstallsNothing) {
  const auto before = contentsOf(appFolder);
  runUpdate();
  EXPECT_EQ(updater().outcome(), UpdateOutcome::DownloadFailed);
  auto after = contentsOf(appFolder);
  after.erase("download/aggiorna.zip");
  EXPECT_EQ(after, before);
  EXPECT_NE(
      window.messages.at(0).find("aggiorna.zip.sig: " + std::string(texts::kHttpStatus) + "404"),
      std::string::npos);
}

// A failed download installs nothing, not even an archive an earlier update
// left in the "download" folder.
struct DownloadFault {
  const char* name;
  const char* webPrefix;  // after the server's address; nullptr: nobody listens
  const char* reason;     // part of the message
  bool pressCancella = false;
};

void PrintTo(const DownloadFault& fault, std::ostream* out) { *out << fault.name; }

class FailedDownload : public UpdateFlow, public ::testing::WithParamInterface<DownloadFault> {};

TEST_P(FailedDownload, LeavesTheInstallationAsItWas) {
  const DownloadFault& fault = GetParam();
  // Large enough for the slow body to be cancelled part-way.
  publish(Bytes(64 * 1024, 'x'));
  writeBytes(appFolder / "download" / "aggiorna.zip", releaseArchive("0.9"));
  if (fault.webPrefix)
    serveFrom(fault.webPrefix);
  else
    settings.webHost = "127.0.0.1:1";
  if (fault.pressCancella) window.onProgress = [](int64_t received) { return received >= 8192; };
  const auto before = contentsOf(appFolder);

  runUpdate();
  EXPECT_EQ(updater().outcome(), UpdateOutcome::DownloadFailed);
  expectUnchanged(before, fault.reason);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FailedDownload,
    ::testing::Values(DownloadFault{"NotFound", "/fault/404", "stato HTTP 404"},
                      DownloadFault{"ServerError", "/fault/500", "stato HTTP 500"},
                      DownloadFault{"Truncated", "/fault/truncate", texts::kTruncated},
                      DownloadFault{"Cancelled", "/fault/slow", texts::kCancelled, true},
                      DownloadFault{"Refused", nullptr, texts::kNoResponse}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tervane::test
