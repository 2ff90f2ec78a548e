// Downloads that fail, on the servers in memory: nothing is installed, not
// even an archive an earlier update left in the "download" folder.
#include <gtest/gtest.h>

#include <string>

#include "tests/updater/flow/fake_servers_fixture.h"
#include "updater/common/texts.h"

namespace tervane::test {
namespace {

using Fault = FakeTransfer::Fault;

struct DownloadFault {
  const char* name;
  Fault fault;
  const char* reason;  // part of the message
  bool served = true;  // false: the server has no archive
  bool pressCancella = false;
  bool tervaneRunning = false;  // a copy of Tervane runs, which the update never ends
};

void PrintTo(const DownloadFault& fault, std::ostream* out) { *out << fault.name; }

class FailedDownload : public FakeServersFixture,
                       public ::testing::WithParamInterface<DownloadFault> {};

TEST_P(FailedDownload, LeavesTheInstallationAsItWas) {
  const DownloadFault& fault = GetParam();
  // Large enough for the body to be cancelled part-way.
  if (fault.served) publish("aggiorna.zip", std::string(64 * 1024, 'x'), fault.fault);
  writeFile(appFolder / "download" / "aggiorna.zip", releaseArchive("0.9"));
  if (fault.pressCancella) window.onProgress = [](int64_t received) { return received >= 8192; };
  system.tervaneRunning = fault.tervaneRunning;
  const FolderState before = installationState();

  runUpdate();
  expectUnchanged(before, UpdateOutcome::DownloadFailed, fault.reason, fault.tervaneRunning);
  EXPECT_EQ(ReadFileText(appFolder / "download" / "aggiorna.zip"), releaseArchive("0.9"));
  ASSERT_EQ(window.transfers.size(), 1u);
  EXPECT_EQ(window.transfers[0].URL, "http://aggiornamenti.example/zel/aggiorna.zip");
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FailedDownload,
    ::testing::Values(DownloadFault{"NotFound", Fault::None, "codice HTTP 404", false},
                      DownloadFault{"ServerError", Fault::ServerError, "codice HTTP 500"},
                      DownloadFault{"Truncated", Fault::CutShort, texts::kTruncated},
                      DownloadFault{"Cancelled", Fault::None, texts::kCancelled, true, true},
                      DownloadFault{"NoResponse", Fault::NoResponse, texts::kNoResponse},
                      DownloadFault{"Stalled", Fault::Stall, texts::kTimedOut},
                      DownloadFault{"RedirectRefused", Fault::RedirectRefused,
                                    texts::kRedirectRefused},
                      DownloadFault{"CannotWrite", Fault::CannotWrite, texts::kCannotWrite},
                      DownloadFault{"NotFoundWhileTervaneRuns", Fault::None, "codice HTTP 404",
                                    false, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

using DownloadBound = FakeServersFixture;

// An archive larger than the settings allow is not taken.
TEST_F(DownloadBound, AnArchiveOverTheSettingsBoundIsNotTaken) {
  settings.maxDownloadMegabytes = 1;
  publish("aggiorna.zip", std::string((1 << 20) + 1, 'x'));
  const FolderState before = installationState();
  runUpdate();
  expectUnchanged(before, UpdateOutcome::DownloadFailed, texts::kTooLarge);
  EXPECT_EQ(transfer.requests.at(0).MaxBytes, 1 << 20);
}

}  // namespace
}  // namespace tervane::test
