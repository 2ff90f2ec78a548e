#include "tests/updater/flow/fake_servers_fixture.h"

#include <algorithm>
#include <sstream>

#include "tests/support/zip_writer.h"
#include "tests/updater/flow/run_expectations.h"
#include "updater/common/texts.h"
#include "updater/platform/paths.h"
#include "updater/record/run_log.h"
#include "updater/swap/release_swap.h"

namespace tervane::test {

namespace fs = std::filesystem;

namespace {

constexpr char kWebHost[] = "aggiornamenti.example";

}  // namespace

// Deflates tervane.exe, whose text names the release, and stores doc/novita.txt beside a folder
// entry; for "1.0.1" the program reads "tervane 1.0.1\n".
std::string releaseArchive(const std::string& release) {
  auto program = za::test::DeflatedEntry("tervane.exe", "tervane " + release + "\n");
  const za::test::Bytes bytes =
      za::test::ZipWriter()
          .Add(program)
          .Add(za::test::FolderEntry("doc/"))
          .Add(za::test::StoredEntry("doc/novita.txt", "novità " + release + "\n"))
          .Build()
          .bytes;
  return std::string(bytes.begin(), bytes.end());
}

void FakeServersFixture::SetUp() {
  previousWorkingDirectory_ = fs::current_path();
  scratch_ = std::make_unique<za::test::TempDir>();
  folder = scratch_->Path();
  appFolder = folder / "app";
  writeFile(appFolder / "tervane.exe", "tervane 1.0.0.0\n");
  writeFile(appFolder / "doc" / "novita.txt", "vecchio\n");
  system.executablePath = utf8Of(appFolder / "TervaneUpdater");
  settings.fallbackFolder = utf8Of(folder / "fallback");
  settings.webHost = kWebHost;
}

void FakeServersFixture::TearDown() {
  // The updater can move the working directory (the fallback test expects it), so it is destroyed
  // first and the directory restored before the scratch folder goes away with the fixture.
  updater_.reset();
  fs::current_path(previousWorkingDirectory_);
}

Tflive& FakeServersFixture::updater() {
  // Built on first call; after resetUpdater the next call builds a fresh one that sees the current
  // settings.
  if (!updater_) updater_ = std::make_unique<Tflive>(window, database, transfer, system, settings);
  return *updater_;
}

void FakeServersFixture::resetUpdater() { updater_.reset(); }

void FakeServersFixture::runUpdate() {
  updater().FormCreate();
  updater().FormActivate();
  updater().Timer2Timer();
  // A failed ASSERT only leaves this helper, so scaricaClick is skipped when nothing was offered.
  ASSERT_EQ(updater().outcome(), UpdateOutcome::Offered);
  updater().scaricaClick();
}

void FakeServersFixture::publish(const std::string& name, std::string bytes,
                                 FakeTransfer::Fault fault) {
  transfer.bodies["http://" + std::string(kWebHost) + "/zel/" + name] = {std::move(bytes), fault};
}

FolderState FakeServersFixture::installationState() const {
  return stateOf(appFolder, {"download"});
}

std::vector<std::string> FakeServersFixture::logLines() const { return RunLogLines(appFolder); }

void FakeServersFixture::expectUnchanged(const FolderState& before, UpdateOutcome outcome,
                                         const std::string& reason, bool tervaneRunning) {
  ExpectNothingInstalled(updater(), window, system, appFolder, before,
                         {outcome, reason, tervaneRunning});
}

}  // namespace tervane::test
