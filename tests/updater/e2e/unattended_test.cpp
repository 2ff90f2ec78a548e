// The real executable in unattended mode against the real database server
// and the local HTTP server: an installation folder before and after.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "tests/updater/e2e/silent_listener.h"
#include "tests/updater/e2e/unattended_fixture.h"
#include "updater/common/texts.h"
#include "updater/record/installed_release.h"
#include "updater/record/run_log.h"

namespace tervane::test {
namespace {

namespace fs = std::filesystem;

TEST_F(Unattended, UpdatesTheInstallationAndRestartsTervane) {
  database->addRelease("1.0.1");
  // Running copies of Tervane are ended; the updater's own name does not
  // contain "TERVANE.EXE".
  ChildProcess tervane("sleep", {"tervane.exe", "600"});
  ChildProcess old("sleep", {"/opt/old/OLDTERVANE.EXE", "600"});
  ChildProcess updaterLike("sleep", {"tervaneupdater.exe", "600"});

  ASSERT_EQ(run(), 0) << out << err;
  EXPECT_TRUE(tervane.endsWithin(10) && tervane.killed());
  EXPECT_TRUE(old.endsWithin(10) && old.killed());
  EXPECT_FALSE(updaterLike.endsWithin(0.5));

  const FolderState release = stateOf(folder / "release");
  FolderState after = stateOf(installation, kNotCompared);
  EXPECT_EQ(ReadFileText(installation / kInstalledReleaseFile), "1.0.1\n");
  after.erase(kInstalledReleaseFile);
  EXPECT_EQ(after, release);
  EXPECT_EQ(after.at("doc/leggimi.txt").mode, 0640u);
  EXPECT_EQ(after.at("bin/strumento.sh").mode, 0750u);
  EXPECT_EQ(ReadFileText(installation / "download" / "aggiorna.zip"), ReadFileText(archive()));
  EXPECT_TRUE(started("1.0.1"));

  EXPECT_EQ(database->value("SELECT COUNT(*) FROM newversiontest"), "1");
  EXPECT_NE(column("controllato"), "NULL");
  EXPECT_NE(column("utente"), "NULL");
  EXPECT_NE(server->RequestLog().find("GET /zel/aggiorna.zip WebCopy"), std::string::npos);
  EXPECT_NE(out.find("Avanzamento: "), std::string::npos) << out;
  EXPECT_NE(out.find("Aggiornamento effettuato"), std::string::npos) << out;
  EXPECT_EQ(err, "");
}

// The second run after an update finds the installed release current: it
// downloads nothing and ends nothing.
TEST_F(Unattended, ASecondRunAfterTheUpdateLeavesItAlone) {
  database->addRelease("1.0.1");
  ASSERT_EQ(run(), 0) << out << err;
  const std::set<std::string> growing = {"avvii.log", std::string("download/") + kRunLogFile};
  const FolderState updated = stateOf(installation, growing);
  ChildProcess tervane("sleep", {"tervane.exe", "600"});

  ASSERT_EQ(run(), 0) << out << err;
  EXPECT_NE(out.find("Release Attuale: 1.0.1"), std::string::npos) << out;
  EXPECT_NE(out.find(texts::kUpToDate), std::string::npos) << out;
  EXPECT_FALSE(tervane.endsWithin(0.5));
  EXPECT_EQ(stateOf(installation, growing), updated);
  EXPECT_EQ(server->RequestLog(), "GET /zel/aggiorna.zip WebCopy\n");
}

// Nowhere to install: the release is neither downloaded nor unpacked into
// the updater's own folder, and the run ends with its own status.
TEST_F(Unattended, NoInstallationEndsWithStatusThree) {
  database->addRelease("1.0.1");
  EXPECT_EQ(run("[install]\nfallback_folder = " + (folder / "nowhere").string() + "\n"), 3)
      << out << err;
  EXPECT_NE(err.find(texts::kNoInstallation), std::string::npos) << err;
  EXPECT_EQ(server->RequestLog(), "");
  EXPECT_FALSE(fs::exists(fs::path(TERVANE_UPDATER_PATH).parent_path() / "tervane.exe"));
}

// An update that fails before anything was ended leaves a running Tervane
// alone: no second copy is started beside it.
TEST_F(Unattended, AFailedDownloadLeavesARunningTervaneAlone) {
  database->addRelease("1.0.1");
  webHost += "/fault/404";
  ChildProcess tervane("sleep", {"tervane.exe", "600"});
  EXPECT_EQ(run(), 2) << out << err;
  EXPECT_NE(err.find("codice HTTP 404"), std::string::npos) << err;
  EXPECT_FALSE(tervane.endsWithin(0.5));
  EXPECT_EQ(ReadFileText(installation / "avvii.log"), "");
  EXPECT_NE(out.find(texts::kLogLeftRunning), std::string::npos) << out;
}

// One updater at a time on an installation: a second one started while the
// first waits for its download says so and ends with its own status,
// touching neither Tervane nor the database; a first one that is killed
// leaves nothing that blocks the next.
TEST_F(Unattended, OneUpdaterAtATime) {
  database->addRelease("1.0.1");
  ChildProcess tervane("sleep", {"tervane.exe", "600"});
  const SilentListener silent;
  const std::string servingHost = webHost;
  webHost = "127.0.0.1:" + std::to_string(silent.Port());
  const auto waitingForTheArchive = [&] {
    for (int i = 0; i < 1500; ++i) {
      if (ReadFileText(folder / "out.txt").find(texts::kLogDownload) != std::string::npos)
        return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  };
  const auto second = [&] {
    ChildProcess updater(TERVANE_UPDATER_PATH, {TERVANE_UPDATER_PATH, "--unattended"},
                         {"TERVANE_UPDATER_INI=" + (folder / "updater.ini").string()},
                         (folder / "second.out").string(), (folder / "second.err").string());
    return updater.wait();
  };

  auto first = start("[web]\ntimeout_seconds = 20\n");
  ASSERT_TRUE(waitingForTheArchive()) << ReadFileText(folder / "out.txt");
  EXPECT_EQ(second(), 4) << ReadFileText(folder / "second.out");
  EXPECT_NE(ReadFileText(folder / "second.err").find(texts::kAlreadyRunning), std::string::npos)
      << ReadFileText(folder / "second.err");
  EXPECT_EQ(ReadFileText(folder / "second.out").find("Release Disponibile"), std::string::npos);
  EXPECT_FALSE(tervane.endsWithin(0.2));
  EXPECT_EQ(database->value("SELECT COUNT(*) FROM newversiontest"), "1");

  first->sendSignal(SIGKILL);
  EXPECT_EQ(finish(*first), 128 + SIGKILL);
  webHost = servingHost;
  EXPECT_EQ(run(), 0) << out << err;
  EXPECT_TRUE(tervane.endsWithin(10) && tervane.killed());
  EXPECT_TRUE(started("1.0.1"));
  EXPECT_EQ(ReadFileText(installation / kInstalledReleaseFile), "1.0.1\n");
}

TEST_F(Unattended, UpToDateStartsTervaneAndDownloadsNothing) {
  database->addRelease("1.0.0.0");
  const FolderState before = stateOf(installation, kNotCompared);
  ASSERT_EQ(run(), 0) << out << err;
  EXPECT_NE(out.find("Non sono disponibili aggiornamenti più recenti -> OK"), std::string::npos)
      << out;
  EXPECT_TRUE(started("1.0.0.0"));
  EXPECT_EQ(stateOf(installation, kNotCompared), before);
  EXPECT_EQ(server->RequestLog(), "");
}

TEST_F(Unattended, NoReleaseRowEndsWithStatusOne) {
  EXPECT_EQ(run(), 1) << out << err;
  EXPECT_NE(out.find("record non trovato"), std::string::npos) << out;
  EXPECT_EQ(database->value("SELECT COUNT(*) FROM newversiontest"), "1");
}

// A database server that refuses the connection, and one that takes it and
// never answers: either way the run ends within the connection time-out
// with the reason on stderr (never the password), and nothing is recorded,
// downloaded or changed.
class DatabaseDown : public Unattended, public ::testing::WithParamInterface<std::string> {};

TEST_P(DatabaseDown, EndsWithStatusTwoWithinTheTimeOut) {
  database->addRelease("1.0.1");
  const SilentListener silent;
  const unsigned port = GetParam() == "Refused" ? 1 : silent.Port();
  const FolderState before = stateOf(installation, kNotCompared);

  auto updater = start("[database]\nport = " + std::to_string(port) + "\nconnect_timeout = 2\n");
  ASSERT_TRUE(updater->endsWithin(30)) << "the updater still waits for the database";
  EXPECT_EQ(finish(*updater), 2) << out << err;
  EXPECT_NE(err, "");
  EXPECT_EQ(err.find(database->settings().password), std::string::npos) << err;
  EXPECT_EQ(out.find("Release Disponibile"), std::string::npos) << out;
  EXPECT_EQ(database->value("SELECT COUNT(*) FROM newversiontest"), "0");
  EXPECT_EQ(column("controllato"), "NULL");
  EXPECT_EQ(server->RequestLog(), "");
  EXPECT_EQ(stateOf(installation, kNotCompared), before);
  EXPECT_EQ(ReadFileText(installation / "avvii.log"), "");
}

INSTANTIATE_TEST_SUITE_P(Servers, DatabaseDown, ::testing::Values("Refused", "Silent"),
                         [](const auto& info) { return info.param; });

// Every way the update can fail: exit status 2 with the reason on stderr,
// the installation exactly as it was, Tervane started again, and the check
// recorded all the same.
struct Failure {
  const char* name;
  const char* reason;  // part of stderr
};

void PrintTo(const Failure& failure, std::ostream* out) { *out << failure.name; }

class FailedUpdate : public Unattended, public ::testing::WithParamInterface<Failure> {
 protected:
  // The settings that bring about the failure.
  std::string arrange(const std::string& name) {
    if (name == "NotFound") webHost += "/fault/404";
    if (name == "Truncated") webHost += "/fault/truncate";
    if (name == "Refused") webHost = "127.0.0.1:1";
    if (name == "Damaged") writeFile(archive(), std::string(4000, 'x'));
    if (name == "Encrypted") {
      fs::remove(archive());
      runIn(folder / "release", "zip -qr -P parola '" + archive().string() + "' .");
    }
    if (name == "BadSignature" || name == "GoodSignatureOfOtherArchive") {
      runIn(folder, "openssl genpkey -algorithm ed25519 -out vendor.pem");
      runIn(folder, "openssl genpkey -algorithm ed25519 -out other.pem");
      runIn(folder, "openssl pkey -in vendor.pem -pubout -out vendor.pub.pem");
      const bool otherKey = name == "BadSignature";
      runIn(folder, std::string(TERVANE_SIGN_RELEASE) + " '" + archive().string() + "' 1.0.1 " +
                        (otherKey ? "other.pem" : "vendor.pem"));
      if (!otherKey) {
        std::string bytes = ReadFileText(archive());
        bytes[bytes.size() / 2] ^= 1;
        writeFile(archive(), bytes);
      }
      std::string key = ReadFileText(folder / "vendor.pub.pem");
      for (char& c : key)
        if (c == '\n') c = ' ';
      return "[security]\npublic_key = " + key + "\n";
    }
    return "";
  }
};

TEST_P(FailedUpdate, LeavesTheInstallationAsItWas) {
  database->addRelease("1.0.1");
  const std::string extra = arrange(GetParam().name);
  const FolderState before = stateOf(installation, kNotCompared);

  EXPECT_EQ(run(extra), 2) << out << err;
  EXPECT_NE(err.find(GetParam().reason), std::string::npos) << err;
  EXPECT_EQ(stateOf(installation, kNotCompared), before);
  EXPECT_TRUE(started("1.0.0.0"));
  EXPECT_EQ(database->value("SELECT COUNT(*) FROM newversiontest"), "1");
  EXPECT_NE(column("controllato"), "NULL");
}

INSTANTIATE_TEST_SUITE_P(
    Causes, FailedUpdate,
    ::testing::Values(Failure{"NotFound", "codice HTTP 404"},
                      Failure{"Refused", "il server non risponde"},
                      Failure{"Truncated", "il file ricevuto è incompleto"},
                      Failure{"Damaged", "l'archivio non può essere letto"},
                      Failure{"Encrypted", "tervane.exe: saltato (password non inserita)"},
                      Failure{"BadSignature", "non ha una firma valida"},
                      Failure{"GoodSignatureOfOtherArchive", "non ha una firma valida"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tervane::test
