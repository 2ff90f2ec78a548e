#include "updater/net/web_copy.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/local_http_server.h"
#include "tests/support/temp_dir.h"

namespace tervane {
namespace {

namespace fs = std::filesystem;
using za::test::LocalHttpServer;
using za::test::TempDir;

std::vector<uint8_t> Body(size_t size) {
  std::vector<uint8_t> body(size);
  for (size_t i = 0; i < size; ++i) body[i] = static_cast<uint8_t>(i * 7 + i / 4096);
  return body;
}

class WebCopyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir_ / "www/zel");
    za::test::WriteFileBytes(dir_ / "www/zel/aggiorna.zip", body_);
    server_ = std::make_unique<LocalHttpServer>(dir_ / "www");
  }

  WebCopyItem ItemFor(const std::string& path) const {
    return {server_->BaseUrl() + path, (dir_ / "download").string(), "aggiorna.zip"};
  }

  // The files left in the download folder.
  std::vector<std::string> DownloadFolder() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_ / "download"))
      names.push_back(entry.path().filename().string());
    return names;
  }

  TempDir dir_;
  std::vector<uint8_t> body_ = Body(300000);
  std::unique_ptr<LocalHttpServer> server_;
};

TEST_F(WebCopyTest, CompleteBodyReplacesTheTarget) {
  fs::create_directories(dir_ / "download");
  za::test::WriteFileBytes(dir_ / "download/aggiorna.zip", {1, 2, 3});
  for (const char* path : {"/zel/aggiorna.zip", "/fault/redirect/zel/aggiorna.zip"}) {
    const DownloadResult result = WebCopy().Execute(ItemFor(path), nullptr);
    EXPECT_EQ(result.outcome, DownloadOutcome::Completed) << path << " " << result.detail;
    EXPECT_EQ(result.httpStatus, 200);
    EXPECT_EQ(result.received, static_cast<int64_t>(body_.size()));
    EXPECT_EQ(za::test::ReadFileBytes(dir_ / "download/aggiorna.zip"), body_);
    EXPECT_EQ(DownloadFolder(), std::vector<std::string>{"aggiorna.zip"});
  }
  EXPECT_NE(server_->RequestLog().find("GET /zel/aggiorna.zip WebCopy\n"), std::string::npos);
}

TEST_F(WebCopyTest, FailedTransfersLeaveTheTargetAsItWas) {
  const struct {
    std::string path;
    DownloadOutcome outcome;
    long status;
  } cases[] = {
      {"/zel/missing.zip", DownloadOutcome::HttpError, 404},
      {"/fault/404/zel/aggiorna.zip", DownloadOutcome::HttpError, 404},
      {"/fault/500/zel/aggiorna.zip", DownloadOutcome::HttpError, 500},
      {"/fault/truncate/zel/aggiorna.zip", DownloadOutcome::Truncated, 200},
      {"/fault/redirect-loop/zel/aggiorna.zip", DownloadOutcome::NoResponse, 302},
  };
  fs::create_directories(dir_ / "download");
  const std::vector<uint8_t> old = {'o', 'l', 'd'};
  for (const auto& c : cases) {
    za::test::WriteFileBytes(dir_ / "download/aggiorna.zip", old);
    const DownloadResult result = WebCopy().Execute(ItemFor(c.path), nullptr);
    EXPECT_EQ(result.outcome, c.outcome) << c.path << " " << result.detail;
    EXPECT_EQ(result.httpStatus, c.status) << c.path;
    EXPECT_FALSE(result.detail.empty()) << c.path;
    EXPECT_EQ(za::test::ReadFileBytes(dir_ / "download/aggiorna.zip"), old) << c.path;
    EXPECT_EQ(DownloadFolder(), std::vector<std::string>{"aggiorna.zip"}) << c.path;
  }
}

// A body beyond the item's bound is never taken: a Content-Length above it
// is refused before anything is written, an endless body is cut at it. A
// partial file an earlier, killed run left is removed.
TEST_F(WebCopyTest, BodiesBeyondTheBoundAreRefused) {
  constexpr int64_t kBound = 1 << 20;
  fs::create_directories(dir_ / "download");
  const std::vector<uint8_t> old = {'o', 'l', 'd'};
  for (const std::string path : {"/zel/aggiorna.zip", "/fault/endless/zel/aggiorna.zip"}) {
    za::test::WriteFileBytes(dir_ / "download/aggiorna.zip", old);
    za::test::WriteFileBytes(dir_ / "download/aggiorna.zip.part-Ab12Cd", old);
    WebCopyItem item = ItemFor(path);
    item.MaxBytes = path == "/zel/aggiorna.zip" ? static_cast<int64_t>(body_.size()) - 1 : kBound;
    const DownloadResult result = WebCopy().Execute(item, nullptr);
    EXPECT_EQ(result.outcome, DownloadOutcome::TooLarge) << path << " " << result.detail;
    EXPECT_LE(result.received, item.MaxBytes) << path;
    if (path == "/zel/aggiorna.zip") {
      EXPECT_EQ(result.received, 0) << path;
    }
    EXPECT_EQ(za::test::ReadFileBytes(dir_ / "download/aggiorna.zip"), old) << path;
    EXPECT_EQ(DownloadFolder(), std::vector<std::string>{"aggiorna.zip"}) << path;
  }
}

TEST_F(WebCopyTest, RefusedConnectionIsNoResponse) {
  const int port = server_->Port();
  server_.reset();
  WebCopyItem item{"http://127.0.0.1:" + std::to_string(port) + "/zel/aggiorna.zip",
                   (dir_ / "download").string(), "aggiorna.zip"};
  const DownloadResult result = WebCopy().Execute(item, nullptr);
  EXPECT_EQ(result.outcome, DownloadOutcome::NoResponse);
  EXPECT_TRUE(DownloadFolder().empty());
}

TEST_F(WebCopyTest, CancelStopsAfterThePieceAndRemovesThePartialFile) {
  struct CancelAfterFirstBytes : DownloadObserver {
    int started = 0, ended = 0;
    int64_t lastTotal = 0;
    void TransferStarted() override { ++started; }
    bool TransferProgress(int64_t received, int64_t total, double) override {
      lastTotal = total;
      return received > 0;
    }
    void TransferEnded() override { ++ended; }
  } observer;
  const DownloadResult result =
      WebCopy().Execute(ItemFor("/fault/slow/zel/aggiorna.zip"), &observer);
  EXPECT_EQ(result.outcome, DownloadOutcome::Cancelled);
  EXPECT_GT(result.received, 0);
  EXPECT_LT(result.received, static_cast<int64_t>(body_.size()));
  EXPECT_EQ(observer.lastTotal, static_cast<int64_t>(body_.size()));
  EXPECT_EQ(observer.started, 1);
  EXPECT_EQ(observer.ended, 1);
  EXPECT_TRUE(DownloadFolder().empty());
}

TEST_F(WebCopyTest, UnwritableTargetFolderIsReported) {
  za::test::WriteFileBytes(dir_ / "download", {'x'});  // a file where the folder should be
  const DownloadResult result = WebCopy().Execute(ItemFor("/zel/aggiorna.zip"), nullptr);
  EXPECT_EQ(result.outcome, DownloadOutcome::CannotWrite);
  EXPECT_FALSE(result.detail.empty());
}

}  // namespace
}  // namespace tervane
