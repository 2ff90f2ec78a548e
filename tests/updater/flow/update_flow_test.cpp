// The update on the simulated window end to end: the real download
// component against the local HTTP server, the real archive reader, a real
// database. The tables of refused releases and manifests, failed downloads
// and interrupted swaps run on the servers in memory beside this file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "tests/support/local_http_server.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_writer.h"
#include "tests/updater/e2e/installation_folder.h"
#include "tests/updater/flow/run_expectations.h"
#include "tests/updater/updater_fixture.h"
#include "updater/common/texts.h"
#include "updater/platform/update_lock.h"
#include "updater/record/installed_release.h"
#include "updater/record/run_log.h"
#include "updater/stage/item_failure_question.h"
#include "updater/swap/swap_layout.h"
#include "updater/verify/file_digest.h"

namespace tervane::test {
namespace {

namespace fs = std::filesystem;
using za::test::Bytes;
using za::test::ReadFileText;
using za::test::ZipWriter;

std::string sha256Of(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Sha256Of([&](unsigned char* buffer, size_t size) -> int64_t {
    in.read(reinterpret_cast<char*>(buffer), static_cast<std::streamsize>(size));
    return in.bad() ? -1 : in.gcount();
  });
}

void writeBytes(const fs::path& path, const Bytes& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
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

  // The lines of the run's log without their times.
  std::vector<std::string> logLines() const { return RunLogLines(appFolder); }

  // The installation apart from the "download" folder, for "left exactly
  // as it was".
  FolderState installationState() const { return stateOf(appFolder, {"download"}); }

  void expectUnchanged(const FolderState& before, UpdateOutcome outcome, const std::string& reason,
                       bool tervaneRunning = false) {
    ExpectNothingInstalled(updater(), window, system, appFolder, before,
                           {outcome, reason, tervaneRunning});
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
  // The release installed is recorded; of the swap only the archive stays,
  // in the installation's own "download" folder (beside the log and the
  // lock), whatever the working directory.
  EXPECT_EQ(readInstalledRelease(appFolder.string() + "/").value(), "1.0.1");
  std::vector<std::string> left;
  for (const auto& entry : fs::recursive_directory_iterator(appFolder))
    left.push_back(fs::relative(entry.path(), appFolder).string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{kInstalledReleaseFile, "doc", "doc/novita.txt",
                                            "download", std::string("download/") + kUpdateLockFile,
                                            "download/TervaneUpdater.log", "download/aggiorna.zip",
                                            "tervane.exe"}));
  EXPECT_FALSE(fs::exists(folder / "elsewhere" / "download"));

  // The log holds each step of the run, the archive's size and digest among
  // them.
  const std::string archive = ReadFileText(webFolder() / "aggiorna.zip");
  const std::string url = "http://" + settings.webHost + "/zel/aggiorna.zip";
  // The first line names the run, the user and the computer.
  std::vector<std::string> lines = logLines();
  ASSERT_FALSE(lines.empty());
  const std::string first = lines.front();
  lines.erase(lines.begin());
  const std::string start = texts::kLogStart + system.ownFileVersion() + texts::kLogRunId;
  EXPECT_EQ(first.rfind(start, 0), 0u) << first;
  EXPECT_EQ(first.substr(start.size() + 8), texts::kLogUser + system.localUserName() +
                                                texts::kLogComputer + system.computerName() + ")")
      << first;
  const std::vector<std::string> expected = {
      texts::kLogDatabase + settings.database.host + ":" + std::to_string(settings.database.port),
      texts::kLogInstallation + appFolder.string() + "/",
      texts::kLogReleaseRow + std::string("1.0.1") + texts::kLogInstalledRelease + "1.0.0.0",
      texts::kLogDownload + url,
      texts::kLogDownloaded + std::to_string(archive.size()) + texts::kLogBytes +
          sha256Of(webFolder() / "aggiorna.zip"),
      texts::kLogSignatureNotChecked,
      texts::kLogStaged,
      texts::kLogTervaneEnded,
      texts::kLogSwapped + std::string("3"),
      texts::kLogStarted + (appFolder / "tervane.exe").string(),
      texts::kLogOutcome + std::string(texts::kLogUpdated) + "1.0.1"};
  EXPECT_EQ(lines, expected);

  EXPECT_EQ(system.ended, std::vector<std::string>{"TERVANE.EXE"});
  EXPECT_EQ(system.pauses, std::vector<int>{3});
  EXPECT_EQ(system.started, std::vector<std::string>{(appFolder / "tervane.exe").string()});
  EXPECT_TRUE(window.messages.empty());
  EXPECT_TRUE(window.visible(Element::effettuato));
  EXPECT_EQ(window.text(Element::effettuato), texts::kEffettuato);
  EXPECT_FALSE(window.visible(Element::installa));
  EXPECT_FALSE(window.visible(Element::downlhttp));
  EXPECT_FALSE(window.enabled(Element::scarica));
  EXPECT_FALSE(window.windowEnabled);
  EXPECT_TRUE(window.closed);
  ASSERT_EQ(window.transfers.size(), 1u);
  EXPECT_EQ(window.transfers[0].URL, "http://" + settings.webHost + "/zel/aggiorna.zip");
  EXPECT_NE(requests().find("GET /zel/aggiorna.zip WebCopy"), std::string::npos);
}

// Copies of Tervane of other users are left running, and the user is told.
TEST_F(UpdateFlow, OtherUsersCopiesOfTervaneAreNamedAfterTheUpdate) {
  publish(releaseArchive());
  system.othersLeft = {"tervane.exe (pid 4242, uid 1001)"};
  runUpdate();
  EXPECT_EQ(updater().outcome(), UpdateOutcome::Updated);
  ASSERT_EQ(window.messages.size(), 1u);
  EXPECT_EQ(window.messages[0],
            std::string(texts::kOthersLeft) + "\ntervane.exe (pid 4242, uid 1001)");
}

// The recorded release is the current one: a release row that is not newer
// is left alone.
TEST_F(UpdateFlow, ARecordedReleaseIsTheCurrentOne) {
  writeFile(appFolder / kInstalledReleaseFile, "1.2\n");
  database->execute("UPDATE ultimaversione SET versione = '1.1.9'");
  start();
  EXPECT_EQ(window.text(Element::lbrel), "1.2");
  updater().Timer2Timer();
  EXPECT_EQ(updater().outcome(), UpdateOutcome::UpToDate);
  EXPECT_TRUE(window.transfers.empty());
  EXPECT_TRUE(system.ended.empty());
}

// Without a record, the version resource of Tervane's program names the
// current release, but never one older than the first release.
TEST_F(UpdateFlow, WithoutARecordTheProgramsVersionIsTheCurrentRelease) {
  const struct {
    const char* version;
    const char* current;
    UpdateOutcome outcome;
  } cases[] = {
      {"1.2.0.0", "1.2.0.0", UpdateOutcome::UpToDate},
      {"0.0.0.0", "1.0.0.0", UpdateOutcome::Offered},
      {"", "1.0.0.0", UpdateOutcome::Offered},
  };
  database->execute("UPDATE ultimaversione SET versione = '1.1.9'");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    system.fileVersions[(appFolder / "tervane.exe").string()] = c.version;
    resetUpdater();
    start();
    EXPECT_EQ(window.text(Element::lbrel), c.current);
    updater().Timer2Timer();
    EXPECT_EQ(updater().outcome(), c.outcome);
  }
}

// Release 1.0.1 of Tervane's executable with one more item.
Bytes withTervane(const za::test::ZipEntry& item) {
  return ZipWriter()
      .Add(za::test::StoredEntry("tervane.exe", "tervane 1.0.1\n"))
      .Add(item)
      .Build()
      .bytes;
}

// The updater's own folders are never used through a link: a staging
// folder that is a link is removed as a link, and a download folder that is
// one stops the update before anything is downloaded.
TEST_F(UpdateFlow, LinksInTheDownloadFolderAreNotFollowed) {
  publish(releaseArchive());
  writeFile(folder / "fuori" / "dati.txt", "fuori");
  fs::create_directories(appFolder / "download");
  fs::create_directory_symlink(folder / "fuori", appFolder / "download" / "staging");
  runUpdate();
  EXPECT_EQ(updater().outcome(), UpdateOutcome::Updated);
  EXPECT_EQ(ReadFileText(folder / "fuori" / "dati.txt"), "fuori");
  EXPECT_EQ(ReadFileText(appFolder / "tervane.exe"), "tervane 1.0.1\n");
}

// A download folder that is a link (made by a user who may write the
// installation) is moved, unfollowed, into a new folder of the updater's
// own, and the update goes on there.
TEST_F(UpdateFlow, ADownloadFolderThatIsALinkIsSetAside) {
  publish(releaseArchive());
  fs::create_directories(folder / "fuori");
  fs::create_directory_symlink(folder / "fuori", appFolder / "download");
  runUpdate();
  EXPECT_EQ(updater().outcome(), UpdateOutcome::Updated);
  EXPECT_TRUE(fs::is_empty(folder / "fuori"));
  EXPECT_TRUE(fs::is_symlink(appFolder / "download" / "scartata-1"));
  EXPECT_FALSE(fs::is_symlink(appFolder / "download"));
  EXPECT_EQ(ReadFileText(appFolder / "tervane.exe"), "tervane 1.0.1\n");
  const std::vector<std::string> lines = logLines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), texts::kLogDownloadSetAside), lines.end());
}

// The download folder is opened once: renamed and replaced by a link while
// the archive downloads, it still receives the archive, the staging and the
// log, and nothing is written where the link leads.
TEST_F(UpdateFlow, ADownloadFolderTurnedIntoALinkDuringTheRunIsNotFollowed) {
  publish(releaseArchive());
  fs::create_directories(folder / "fuori");
  bool swapped = false;
  window.onPump = [&] {
    if (swapped || !window.visible(Element::downlhttp)) return;
    fs::rename(appFolder / "download", folder / "spostata");
    fs::create_directory_symlink(folder / "fuori", appFolder / "download");
    swapped = true;
  };
  runUpdate();
  ASSERT_TRUE(swapped);
  EXPECT_EQ(updater().outcome(), UpdateOutcome::Updated);
  EXPECT_EQ(ReadFileText(appFolder / "tervane.exe"), "tervane 1.0.1\n");
  EXPECT_TRUE(fs::is_empty(folder / "fuori"));
  EXPECT_TRUE(fs::exists(folder / "spostata" / "aggiorna.zip"));
  EXPECT_NE(ReadFileText(folder / "spostata" / kRunLogFile).find(texts::kLogUpdated),
            std::string::npos);
}

// Run as root over an installation folder that other users may write, or
// a tervane.exe they may change, the updater installs nothing and starts no
// tervane.exe of theirs, and says which one and how to fix it; the setting
// that accepts the risk lets the update go on.
TEST_F(UpdateFlow, AsRootAnInstallationOthersMayWriteIsNotTrusted) {
  if (::geteuid() != 0) GTEST_SKIP() << "the strict folders are for an updater run as root";
  const struct {
    const char* name;
    fs::path (*make)(const fs::path& appFolder);  // answers what is named
    const char* problem;
  } cases[] = {
      {"the installation folder writable by others",
       [](const fs::path& app) {
         fs::permissions(app, fs::perms::all);
         return app;
       },
       texts::kWritableByOthers},
      {"tervane.exe writable by others",
       [](const fs::path& app) {
         fs::permissions(app / "tervane.exe", fs::perms::others_write, fs::perm_options::add);
         return app / "tervane.exe";
       },
       texts::kWritableByOthers},
      {"tervane.exe of another user",
       [](const fs::path& app) {
         EXPECT_EQ(::chown((app / "tervane.exe").c_str(), 65534, 65534), 0);
         return app / "tervane.exe";
       },
       texts::kOwnedByOther},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    resetUpdater();
    window.messages.clear();
    system.started.clear();
    publish(releaseArchive());
    const fs::path named = c.make(appFolder);
    const FolderState before = installationState();
    runUpdate();
    EXPECT_EQ(updater().outcome(), UpdateOutcome::NotInstalled);
    EXPECT_EQ(installationState(), before);
    EXPECT_TRUE(system.started.empty());
    ASSERT_EQ(window.messages.size(), 1u);
    EXPECT_NE(window.messages[0].find(named.string() + c.problem), std::string::npos)
        << window.messages[0];
    EXPECT_NE(window.messages[0].find("allow_writable_by_others = yes"), std::string::npos);
    fs::permissions(appFolder, fs::perms::owner_all | fs::perms::group_read |
                                   fs::perms::group_exec | fs::perms::others_read |
                                   fs::perms::others_exec);
    fs::permissions(appFolder / "tervane.exe", fs::perms::others_write, fs::perm_options::remove);
    EXPECT_EQ(::chown((appFolder / "tervane.exe").c_str(), 0, 0), 0);
  }
}

TEST_F(UpdateFlow, AsRootTheRiskOfFoldersOthersMayWriteCanBeAccepted) {
  if (::geteuid() != 0) GTEST_SKIP() << "the strict folders are for an updater run as root";
  publish(releaseArchive());
  fs::permissions(appFolder, fs::perms::all);
  settings.allowWritableByOthers = true;
  runUpdate();
  EXPECT_EQ(updater().outcome(), UpdateOutcome::Updated);
  EXPECT_EQ(ReadFileText(appFolder / "tervane.exe"), "tervane 1.0.1\n");
}

// A name as long as the file system allows still gets its backup.
TEST_F(UpdateFlow, AFileWithTheLongestNameIsReplacedToo) {
  const std::string longName(250, 'n');
  writeFile(appFolder / longName, "vecchio");
  publish(withTervane(za::test::StoredEntry(longName, "nuovo")));
  runUpdate();
  EXPECT_EQ(updater().outcome(), UpdateOutcome::Updated);
  EXPECT_EQ(ReadFileText(appFolder / longName), "nuovo");
}

// Info-ZIP's encryption; with nobody to give the password the item is
// skipped, so nothing is installed, and the other encrypted item is not
// asked for.
TEST_F(UpdateFlow, EncryptedItemWithoutItsPasswordChangesNothing) {
  writeFile(folder / "release" / "tervane.exe", "tervane 1.0.1\n");
  writeFile(folder / "release" / "segreto.txt", "riservato\n");
  runIn(folder / "release",
        "zip -q -P parola " + (webFolder() / "aggiorna.zip").string() + " tervane.exe segreto.txt");
  const FolderState before = installationState();
  runUpdate();
  expectUnchanged(before, UpdateOutcome::NotInstalled,
                  "segreto.txt: " + std::string(texts::kItemSkipped));
  EXPECT_EQ(window.prompts.passwordRequests.size(), 1u);
}

// An installed file that cannot be renamed (immutable) fails the swap after
// Tervane was ended: every file is put back and Tervane started again.
TEST_F(UpdateFlow, ASwapThatFailsIsRolledBack) {
  for (int i = 0; i < 20; ++i) writeFile(appFolder / "dati" / ("f" + std::to_string(i)), "old");
  ZipWriter release;
  release.Add(za::test::StoredEntry("tervane.exe", "tervane 1.0.1\n"));
  for (int i = 0; i < 20; ++i)
    release.Add(za::test::StoredEntry("dati/f" + std::to_string(i), "new"));
  publish(release.Build().bytes);
  const fs::path locked = appFolder / "dati" / "f10";
  if (std::system(("chattr +i '" + locked.string() + "' 2>/dev/null").c_str()) != 0)
    GTEST_SKIP() << "files cannot be made immutable here (needs root on ext4)";
  system.tervaneRunning = true;  // it was ended all the same, so it is started again
  const FolderState before = installationState();
  runUpdate();
  std::system(("chattr -i '" + locked.string() + "'").c_str());

  EXPECT_EQ(updater().outcome(), UpdateOutcome::RolledBack);
  EXPECT_EQ(installationState(), before);
  EXPECT_EQ(system.ended, std::vector<std::string>{"TERVANE.EXE"});
  EXPECT_EQ(system.started, std::vector<std::string>{(appFolder / "tervane.exe").string()});
  ASSERT_EQ(window.messages.size(), 1u);
  EXPECT_NE(window.messages[0].find(texts::kRolledBack), std::string::npos);
  EXPECT_NE(window.messages[0].find("dati/f10"), std::string::npos) << window.messages[0];
  EXPECT_FALSE(fs::exists(appFolder / kStagingFolder));
  EXPECT_FALSE(fs::exists(appFolder / kSwapJournalFile));
  // Before the outcome, the log counts the files put back (those the swap
  // had reached, in the staging folder's order) and names the first ten;
  // never the file that stopped the swap before it was moved.
  const std::vector<std::string> lines = logLines();
  const auto putBack = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
    return line.rfind(texts::kLogPutBack, 0) == 0;
  });
  ASSERT_NE(putBack, lines.end());
  EXPECT_EQ((putBack + 1)->rfind(texts::kLogOutcome, 0), 0u) << *(putBack + 1);
  const std::string& line = *putBack;
  const size_t count = std::stoul(line.substr(std::strlen(texts::kLogPutBack)));
  const size_t namesAt = line.find(texts::kLogPutBackFiles);
  ASSERT_NE(namesAt, std::string::npos) << line;
  EXPECT_EQ(line.substr(std::strlen(texts::kLogPutBack), namesAt - std::strlen(texts::kLogPutBack)),
            std::to_string(count));
  std::string names = line.substr(namesAt + std::strlen(texts::kLogPutBackFiles));
  if (count > 10) {
    const std::string more = std::string(" ") + texts::kMoreItems + std::to_string(count - 10);
    ASSERT_GE(names.size(), more.size()) << line;
    EXPECT_EQ(names.substr(names.size() - more.size()), more) << line;
    names.erase(names.size() - more.size());
  }
  EXPECT_EQ(std::count(names.begin(), names.end(), ',') + 1, std::min<long>(count, 10)) << line;
  EXPECT_EQ((names + ",").find("dati/f10,"), std::string::npos) << line;
}

// No installation of Tervane was found: the release is not downloaded, let
// alone installed in the updater's own folder.
TEST_F(UpdateFlow, NoInstallationIsNeverUpdated) {
  publish(releaseArchive());
  fs::remove(appFolder / "tervane.exe");
  runUpdate();
  EXPECT_EQ(updater().outcome(), UpdateOutcome::NoInstallation);
  EXPECT_TRUE(window.transfers.empty());
  EXPECT_TRUE(system.ended.empty());
  ASSERT_EQ(window.messages.size(), 1u);
  EXPECT_EQ(window.messages[0], texts::kNoInstallation);
  EXPECT_FALSE(fs::exists(appFolder / "tervane.exe"));
  EXPECT_EQ(ReadFileText(appFolder / "doc" / "novita.txt"), "vecchio\n");
}

// Releases signed with the vendor's key: installed only as the signed
// manifest beside the archive describes them.
class SignedRelease : public UpdateFlow {
 protected:
  void SetUp() override {
    UpdateFlow::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    publish(releaseArchive());
    runIn(folder, "openssl genpkey -algorithm ed25519 -out vendor.pem");
    runIn(folder, "openssl genpkey -algorithm ed25519 -out other.pem");
    runIn(folder, "openssl pkey -in vendor.pem -pubout -out vendor.pub.pem");
    settings.releasePublicKey = ReadFileText(folder / "vendor.pub.pem");
  }

 public:
  // Writes and signs the manifest as the vendor's script does.
  void sign(const std::string& versione = "1.0.1", const std::string& key = "vendor.pem",
            const std::string& codes = "") {
    runIn(folder, std::string(TERVANE_SIGN_RELEASE) + " " +
                      (webFolder() / "aggiorna.zip").string() + " '" + versione + "' " + key + " " +
                      codes);
  }
};

TEST_F(SignedRelease, AManifestOfTheVendorIsInstalled) {
  sign();
  runUpdate();
  EXPECT_EQ(updater().outcome(), UpdateOutcome::Updated);
  EXPECT_EQ(ReadFileText(appFolder / "tervane.exe"), "tervane 1.0.1\n");
  EXPECT_NE(requests().find("GET /zel/aggiorna.manifest WebCopy"), std::string::npos);
  EXPECT_NE(requests().find("GET /zel/aggiorna.manifest.sig WebCopy"), std::string::npos);
}

// The release whose manifest verified is recorded outside the
// installation.
TEST_F(SignedRelease, AVerifiedReleaseIsRecordedOutsideTheInstallation) {
  settings.verifiedReleaseRecord = (folder / "config" / "release-verificata").string();
  sign();
  runUpdate();
  EXPECT_EQ(updater().outcome(), UpdateOutcome::Updated);
  EXPECT_EQ(ReadFileText(folder / "config" / "release-verificata"), "1.0.1\n");
}

// Another process of the user swaps an unsigned archive in once the signed
// one was checked: what is installed is what was checked.
TEST_F(SignedRelease, AnArchiveSwappedAfterTheCheckIsNotWhatIsInstalled) {
  sign();
  const fs::path downloaded = appFolder / "download" / "aggiorna.zip";
  bool swapped = false;
  window.onPump = [&] {
    if (swapped || !window.visible(Element::installa)) return;
    writeBytes(downloaded.string() + ".swap", releaseArchive("6.6.6"));
    fs::rename(downloaded.string() + ".swap", downloaded);
    swapped = true;
  };
  runUpdate();
  ASSERT_TRUE(swapped);
  EXPECT_EQ(updater().outcome(), UpdateOutcome::Updated);
  EXPECT_EQ(ReadFileText(appFolder / "tervane.exe"), "tervane 1.0.1\n");
}

// A second updater started while one works on the installation says so
// and ends before its check, leaving Tervane, the database and the log to
// the first, which goes on and installs the release.
TEST_F(UpdateFlow, ASecondUpdaterMeanwhileEndsAtOnce) {
  publish(releaseArchive());
  start();
  SimulatedWindow otherWindow;
  RecordingSystem otherSystem;
  otherSystem.executablePath = system.executablePath;
  MariaDbDatabase otherDatabase(settings.database);
  Tflive other(otherWindow, otherDatabase, transfer, otherSystem, settings);
  other.FormCreate();
  EXPECT_EQ(other.outcome(), UpdateOutcome::AlreadyRunning);
  EXPECT_EQ(otherWindow.messages, std::vector<std::string>{texts::kAlreadyRunning});
  EXPECT_TRUE(otherWindow.closed);
  EXPECT_TRUE(otherSystem.started.empty());
  EXPECT_TRUE(otherSystem.ended.empty());

  updater().Timer2Timer();
  ASSERT_EQ(updater().outcome(), UpdateOutcome::Offered);
  updater().scaricaClick();
  EXPECT_EQ(updater().outcome(), UpdateOutcome::Updated) << updater().failureReason();
  EXPECT_EQ(logRows(), 1);
  for (const std::string& line : logLines())
    EXPECT_EQ(line.find(texts::kAlreadyRunning), std::string::npos) << line;
}

// A failed download installs nothing, not even an archive an earlier update
// left in the "download" folder: through the real download component, a
// connection refused and "Cancella" pressed in its progress (every other
// fault runs on the transfer in memory).
struct DownloadFault {
  const char* name;
  const char* webPrefix;  // after the server's address; nullptr: nobody listens
  const char* reason;     // part of the message
  bool pressCancella = false;
  bool tervaneRunning = false;  // a copy of Tervane runs, which the update never ends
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
  system.tervaneRunning = fault.tervaneRunning;
  const FolderState before = installationState();

  runUpdate();
  expectUnchanged(before, UpdateOutcome::DownloadFailed, fault.reason, fault.tervaneRunning);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FailedDownload,
    ::testing::Values(DownloadFault{"NotFound", "/fault/404", "codice HTTP 404"},
                      DownloadFault{"ServerError", "/fault/500", "codice HTTP 500"},
                      DownloadFault{"Truncated", "/fault/truncate", texts::kTruncated},
                      DownloadFault{"Cancelled", "/fault/slow", texts::kCancelled, true},
                      DownloadFault{"Refused", nullptr, texts::kNoResponse},
                      DownloadFault{"NotFoundWhileTervaneRuns", "/fault/404", "codice HTTP 404",
                                    false, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tervane::test
