#include "tests/updater/e2e/unattended_fixture.h"

#include <stdlib.h>

#include <chrono>
#include <thread>

namespace tervane::test {

namespace fs = std::filesystem;

void Unattended::SetUp() {
  REQUIRE_TEST_SERVER();
  database.emplace(*testServer());
  std::string pattern = (fs::temp_directory_path() / "tervane-e2e-XXXXXX").string();
  folder = mkdtemp(pattern.data());
  installation = folder / "tervane";
  writeStandIn(installation / "tervane.exe", "1.0.0.0");
  writeFile(installation / "doc" / "leggimi.txt", "vecchio\n");
  runIn(installation, "touch -t 202001020304 doc/leggimi.txt tervane.exe");
  fs::create_directories(folder / "web" / "zel");
  server.emplace(folder / "web");
  webHost = "127.0.0.1:" + std::to_string(server->Port());
  makeRelease();
}

void Unattended::TearDown() {
  server.reset();
  if (!folder.empty()) fs::remove_all(folder);
}

void Unattended::makeRelease() {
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

std::unique_ptr<ChildProcess> Unattended::start(const std::string& extraSettings,
                                                const std::vector<std::string>& wrapper) {
  const DatabaseSettings db = database->settings();
  writeFile(folder / "updater.ini",
            "[database]\nhost = " + db.host + "\nport = " + std::to_string(db.port) +
                "\ndatabase = " + db.database + "\nuser = " + db.user +
                "\npassword = " + db.password + "\n[web]\nhost = " + webHost +
                "\n[install]\nfallback_folder = " + installation.string() + "\n" + extraSettings);
  std::vector<std::string> command = wrapper;
  command.push_back(program);
  command.push_back("--unattended");
  // The record of verified releases is the test's own.
  const std::vector<std::string> environment = {
      "TERVANE_UPDATER_INI=" + (folder / "updater.ini").string(),
      "XDG_CONFIG_HOME=" + (folder / "config").string()};
  return std::make_unique<ChildProcess>(command.front(), command, environment,
                                        (folder / "out.txt").string(),
                                        (folder / "err.txt").string());
}

int Unattended::finish(ChildProcess& updater) {
  const int status = updater.wait();
  out = ReadFileText(folder / "out.txt");
  err = ReadFileText(folder / "err.txt");
  return status;
}

bool Unattended::started(const std::string& release) {
  for (int i = 0; i < 500; ++i) {
    if (ReadFileText(installation / "avvii.log").find(release + " started") != std::string::npos)
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

std::string Unattended::column(const std::string& name) {
  return database->value("SELECT " + name + " FROM ultimaversione");
}

}  // namespace tervane::test
