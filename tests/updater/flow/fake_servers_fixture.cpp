#include "tests/updater/flow/fake_servers_fixture.h"

#include <algorithm>
#include <sstream>

#include "tests/support/zip_writer.h"
#include "updater/common/texts.h"
#include "updater/platform/paths.h"
#include "updater/record/run_log.h"
#include "updater/swap/release_swap.h"

namespace tervane::test {

namespace fs = std::filesystem;

namespace {

constexpr char kWebHost[] = "aggiornamenti.example";
constexpr size_t kTimeWidth = sizeof "yyyy-mm-dd hh:mm:ss";

}  // namespace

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
  updater_.reset();
  fs::current_path(previousWorkingDirectory_);
}

Tflive& FakeServersFixture::updater() {
  if (!updater_) updater_ = std::make_unique<Tflive>(window, database, transfer, system, settings);
  return *updater_;
}

void FakeServersFixture::resetUpdater() { updater_.reset(); }

void FakeServersFixture::runUpdate() {
  updater().FormCreate();
  updater().FormActivate();
  updater().Timer2Timer();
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

std::vector<std::string> FakeServersFixture::logLines() const {
  std::istringstream log(ReadFileText(appFolder / "download" / kRunLogFile));
  std::vector<std::string> lines;
  for (std::string line; std::getline(log, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    EXPECT_EQ(line.size() > kTimeWidth ? line[kTimeWidth - 1] : 0, ' ') << line;
    lines.push_back(line.substr(std::min(line.size(), kTimeWidth)));
  }
  return lines;
}

void FakeServersFixture::expectUnchanged(const FolderState& before, UpdateOutcome outcome,
                                         const std::string& reason, bool tervaneRunning) {
  EXPECT_EQ(updater().outcome(), outcome);
  EXPECT_EQ(installationState(), before);
  ASSERT_EQ(window.messages.size(), 1u);
  EXPECT_NE(window.messages[0].find(reason), std::string::npos) << window.messages[0];
  EXPECT_NE(window.messages[0].find(texts::kTervaneUnchanged), std::string::npos);
  EXPECT_TRUE(system.ended.empty());
  const std::string program = utf8Of(appFolder / "tervane.exe");
  EXPECT_EQ(system.started,
            tervaneRunning ? std::vector<std::string>{} : std::vector<std::string>{program});
  EXPECT_TRUE(window.closed);
  EXPECT_EQ(window.text(Element::effettuato), texts::kNonInstallato);
  EXPECT_FALSE(window.visible(Element::downlhttp));
  EXPECT_FALSE(window.visible(Element::installa));
  EXPECT_FALSE(fs::exists(appFolder / kStagingFolder));
  EXPECT_FALSE(fs::exists(appFolder / kSwapJournalFile));
  std::string told = window.messages[0];
  for (size_t at; (at = told.find('\n')) != std::string::npos;) told.replace(at, 1, " | ");
  const std::vector<std::string> lines = logLines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], texts::kLogOutcome + told);
  EXPECT_EQ(lines.back(), (tervaneRunning ? texts::kLogLeftRunning : texts::kLogStarted) + program);
}

}  // namespace tervane::test
