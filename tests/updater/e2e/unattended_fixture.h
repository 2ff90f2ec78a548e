#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/support/local_http_server.h"
#include "tests/updater/e2e/child_process.h"
#include "tests/updater/e2e/installation_folder.h"
#include "tests/updater/scratch_database.h"

namespace tervane::test {

// What is not part of "the installation as it was": the download folder and
// the stand-in's record of its starts.
inline const std::set<std::string> kNotCompared = {"download", "avvii.log"};

// A scratch database, the local HTTP server over a web folder holding
// release 1.0.1, and an installation of release 1.0.0.0 for the real
// executable to update with `--unattended`.
class Unattended : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Release 1.0.1, packed by Info-ZIP zip: a new Tervane, a changed file
  // with its own time and permission bits, a new program in a new folder.
  void makeRelease();
  std::filesystem::path archive() const { return folder / "web" / "zel" / "aggiorna.zip"; }

  // Writes the updater's settings file (the test's servers and
  // installation, then `extraSettings`) and starts `program --unattended`,
  // behind `wrapper` (a command and its arguments that run
  // the program given after them) when given. Its output goes to out.txt and
  // err.txt in the scratch folder.
  std::unique_ptr<ChildProcess> start(const std::string& extraSettings = "",
                                      const std::vector<std::string>& wrapper = {});
  // Waits for the updater's end, reads its output into `out` and `err` and
  // answers its exit status.
  int finish(ChildProcess& updater);
  int run(const std::string& extraSettings = "") { return finish(*start(extraSettings)); }

  // Whether Tervane of `release` was started (the stand-in runs detached).
  bool started(const std::string& release);
  std::string column(const std::string& name);

  std::optional<ScratchDatabase> database;
  std::optional<za::test::LocalHttpServer> server;
  std::filesystem::path folder;
  std::filesystem::path installation;
  std::string webHost;
  // The updater that start() runs.
  std::string program = TERVANE_UPDATER_PATH;
  std::string out;
  std::string err;
};

}  // namespace tervane::test
