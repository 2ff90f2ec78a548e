// The real executable in unattended mode against the real database server
// and the local HTTP server: an installation folder before and after.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>

#include "tests/support/local_http_server.h"
#include "tests/updater/e2e/child_process.h"
#include "tests/updater/e2e/installation_folder.h"
#include "tests/updater/scratch_database.h"

namespace tervane::test {
namespace {

namespace fs = std::filesystem;

// What is not part of "the installation as it was": the download folder and
// the stand-in's record of its starts.
const std::set<std::string> kNotCompared = {"download", "avvii.log"};

class Unattended : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_TEST_SERVER();
    database.emplace(*testServer());
    char pattern[] = "/tmp/tervane-e2e-XXXXXX";
    folder = mkdtemp(pattern);
    installation = folder / "tervane";
    writeStandIn(installation / "tervane.exe", "1.0.0.0");
    writeFile(installation / "doc" / "leggimi.txt", "vecchio\n");
    runIn(installation, "touch -t 202001020304 doc/leggimi.txt tervane.exe");
    fs::create_directories(folder / "web" / "zel");
    server.emplace(folder / "web");
    webHost = "127.0.0.1:" + std::to_string(server->Port());
    makeRelease();
  }
  void TearDown() override {
    server.reset();
    if (!folder.empty()) fs::remove_all(folder);
  }

  // Release 1.0.1, packed by Info-ZIP zip: a new Tervane, a changed file
  // with its own time and permission bits, a new program in a new folder.
  void makeRelease() {
    const fs::path tree = folder / "release";
    writeStandIn(tree / "tervane.exe", "1.0.1");
    writeFile(tree / "doc" / "leggimi.txt", "nuovo\n", 0640);
    writeFile(tree / "bin" / "strumento.sh", "#!/bin/sh\n", 0750);
    // Times on even seconds: the archive keeps them to two seconds.
    runIn(tree,
          "touch -t 202403151030 doc/leggimi.txt && touch -t 202403151100 tervane.exe "
          "bin/strumento.sh && zip -qrX '" +
              archive().string() + "' .");
  }
  fs::path archive() const { return folder / "web" / "zel" / "aggiorna.zip"; }

  // Runs `TervaneUpdater --unattended` with a settings file of its own.
  int run(const std::string& extraSettings = "") {
    const DatabaseSettings db = database->settings();
    writeFile(folder / "updater.ini",
              "[database]\nhost = " + db.host + "\nport = " + std::to_string(db.port) +
                  "\ndatabase = " + db.database + "\nuser = " + db.user +
                  "\npassword = " + db.password + "\n[web]\nhost = " + webHost +
                  "\n[install]\nfallback_folder = " + installation.string() + "\n" + extraSettings);
    ChildProcess updater(TERVANE_UPDATER_PATH, {TERVANE_UPDATER_PATH, "--unattended"},
                         {"TERVANE_UPDATER_INI=" + (folder / "updater.ini").string()},
                         (folder / "out.txt").string(), (folder / "err.txt").string());
    const int status = updater.wait();
    out = readFile(folder / "out.txt");
    err = readFile(folder / "err.txt");
    return status;
  }

  // Whether Tervane of `release` was started (the stand-in runs detached).
  bool started(const std::string& release) {
    for (int i = 0; i < 500; ++i) {
      if (readFile(installation / "avvii.log").find(release + " started") != std::string::npos)
        return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  std::string column(const std::string& name) {
    return database->value("SELECT " + name + " FROM ultimaversione");
  }

  std::optional<ScratchDatabase> database;
  std::optional<za::test::LocalHttpServer> server;
  fs::path folder;
  fs::path installation;
  std::string webHost;
  std::string out;
  std::string err;
};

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
  const FolderState after = stateOf(installation, kNotCompared);
  EXPECT_EQ(after, release);
  EXPECT_EQ(after.at("doc/leggimi.txt").mode, 0640u);
  EXPECT_EQ(after.at("bin/strumento.sh").mode, 0750u);
  EXPECT_EQ(readFile(installation / "download" / "aggiorna.zip"), readFile(archive()));
  EXPECT_TRUE(started("1.0.1"));

  EXPECT_EQ(database->value("SELECT COUNT(*) FROM newversiontest"), "1");
  EXPECT_NE(column("controllato"), "NULL");
  EXPECT_NE(column("utente"), "NULL");
  EXPECT_NE(server->RequestLog().find("GET /zel/aggiorna.zip WebCopy"), std::string::npos);
  EXPECT_NE(out.find("Avanzamento : "), std::string::npos) << out;
  EXPECT_NE(out.find("Aggiornamento effettuato"), std::string::npos) << out;
  EXPECT_EQ(err, "");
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

TEST_F(Unattended, DatabaseErrorEndsWithStatusTwoAndNoPassword) {
  database->addRelease("1.0.1");
  webHost = "unused";
  const DatabaseSettings db = database->settings();
  EXPECT_EQ(run("[database]\nport = 1\n"), 2);
  EXPECT_NE(err, "");
  EXPECT_EQ(err.find(db.password), std::string::npos) << err;
}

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
      runIn(folder, std::string("openssl pkeyutl -sign -rawin -inkey ") +
                        (otherKey ? "other.pem" : "vendor.pem") + " -in '" + archive().string() +
                        "' -out '" + archive().string() + ".sig'");
      if (!otherKey) writeFile(archive(), readFile(archive()) + "x");
      std::string key = readFile(folder / "vendor.pub.pem");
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
    ::testing::Values(Failure{"NotFound", "stato HTTP 404"},
                      Failure{"Refused", "il server non risponde"},
                      Failure{"Truncated", "il file è arrivato incompleto"},
                      Failure{"Damaged", "l'archivio dell'aggiornamento non può essere installato"},
                      Failure{"Encrypted", "tervane.exe: saltato (password non data)"},
                      Failure{"BadSignature", "non ha una firma valida"},
                      Failure{"GoodSignatureOfOtherArchive", "non ha una firma valida"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tervane::test
