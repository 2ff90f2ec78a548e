/*
 * Runs WebCopy::Execute against a local HTTP server that serves a temporary www folder, using
 * /fault/ paths to get misbehaving answers. Each test sets up any earlier target, runs one
 * download, then checks the result's outcome, status, received count and detail along with what
 * the download folder holds. Failed, refused, cancelled or timed-out transfers must leave an
 * earlier target exactly as it was, with no other file beside it. Redirect tests count entries in
 * the server logs to show that a refused hop is never requested.
 */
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

// Byte i is (i*7 + i/4096) mod 256. The i*7 term alone repeats every 256 bytes, so the i/4096 term
// shifts each 4096-byte block: byte 0 is 0 but byte 4096 is 1, so a misplaced block is caught.
std::vector<uint8_t> Body(size_t size) {
  std::vector<uint8_t> body(size);
  for (size_t i = 0; i < size; ++i) body[i] = static_cast<uint8_t>(i * 7 + i / 4096);
  return body;
}

// Each test gets a new temporary folder and server. SetUp does not make the download folder, so
// tests that need an earlier target make it themselves.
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
    // directory_iterator throws when the folder is absent, so tests that call this without making
    // the folder expect Execute to have made it.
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
  // The second pass starts from the first pass's complete file, so it shows that the redirected
  // download ends with the same bytes and leaves nothing else behind.
  for (const char* path : {"/zel/aggiorna.zip", "/fault/redirect/zel/aggiorna.zip"}) {
    const DownloadResult result = WebCopy().Execute(ItemFor(path), nullptr);
    EXPECT_EQ(result.outcome, DownloadOutcome::Completed) << path << " " << result.detail;
    EXPECT_EQ(result.httpStatus, 200);
    EXPECT_EQ(result.received, static_cast<int64_t>(body_.size()));
    EXPECT_EQ(za::test::ReadFileBytes(dir_ / "download/aggiorna.zip"), body_);
    EXPECT_EQ(DownloadFolder(), std::vector<std::string>{"aggiorna.zip"});
  }
  // The redirect was followed to the real path, which is logged as a GET whose entry ends in
  // WebCopy.
  EXPECT_NE(server_->RequestLog().find("GET /zel/aggiorna.zip WebCopy\n"), std::string::npos);
}

TEST_F(WebCopyTest, FailedTransfersLeaveTheTargetAsItWas) {
  // The truncated body still carries 200, the status its headers gave. The redirect loop ends as
  // NoResponse carrying 302, the last status seen.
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
    // The target is reset before each case, so each check sees only that case's effect.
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
  // kBound is 1,048,576 bytes, the cap for the endless body.
  constexpr int64_t kBound = 1 << 20;
  fs::create_directories(dir_ / "download");
  const std::vector<uint8_t> old = {'o', 'l', 'd'};
  // The served file is 300,000 bytes and its bound is 299,999, one below its Content-Length, so it
  // is refused before any byte is written. The endless body has no length to check, so it must be
  // cut at kBound.
  for (const std::string path : {"/zel/aggiorna.zip", "/fault/endless/zel/aggiorna.zip"}) {
    za::test::WriteFileBytes(dir_ / "download/aggiorna.zip", old);
    // A leftover from a killed run, named as the target plus a .part- suffix. The folder check at
    // the end expects it to be removed.
    za::test::WriteFileBytes(dir_ / "download/aggiorna.zip.part-Ab12Cd", old);
    WebCopyItem item = ItemFor(path);
    item.MaxBytes = path == "/zel/aggiorna.zip" ? static_cast<int64_t>(body_.size()) - 1 : kBound;
    const DownloadResult result = WebCopy().Execute(item, nullptr);
    EXPECT_EQ(result.outcome, DownloadOutcome::TooLarge) << path << " " << result.detail;
    EXPECT_LE(result.received, item.MaxBytes) << path;
    if (path == "/zel/aggiorna.zip") {
      // Refused on the declared length alone, so no body byte is counted.
      EXPECT_EQ(result.received, 0) << path;
    }
    EXPECT_EQ(za::test::ReadFileBytes(dir_ / "download/aggiorna.zip"), old) << path;
    EXPECT_EQ(DownloadFolder(), std::vector<std::string>{"aggiorna.zip"}) << path;
  }
}

// A body that takes longer than the item allows ends as timed out.
TEST_F(WebCopyTest, ASlowBodyEndsAtTheTimeLimit) {
  WebCopyItem item = ItemFor("/fault/slow/zel/aggiorna.zip");  // 3.6 s for the whole body
  // One second is well short of the body's duration, so the time limit, not the end of the body,
  // decides the outcome.
  item.TimeoutSeconds = 1;
  const DownloadResult result = WebCopy().Execute(item, nullptr);
  EXPECT_EQ(result.outcome, DownloadOutcome::TimedOut) << result.detail;
  // Neither a target nor a partial file is left.
  EXPECT_EQ(DownloadFolder(), std::vector<std::string>{});
}

// Where a redirect may lead: over http to any host unless the item lists
// hosts, then to those and its own; over https only to https. Each hop is
// checked, and a redirect naming two places is refused whatever they are.
// 127.0.0.2 is another host on the loopback.
TEST_F(WebCopyTest, RedirectsLeadWhereTheyAreAllowed) {
  // Its own folder, for a request log of its own.
  fs::create_directories(dir_ / "other/www/zel");
  za::test::WriteFileBytes(dir_ / "other/www/zel/aggiorna.zip", body_);
  LocalHttpServer other(dir_ / "other/www", {}, {}, "127.0.0.2");
  const std::string self = "127.0.0.1:" + std::to_string(server_->Port());
  const std::string elsewhere = "127.0.0.2:" + std::to_string(other.Port());
  // Asking the first server for this path sends the download on to the other server by an http
  // redirect.
  const std::string toOther = "/fault/redirect-to/http/" + elsewhere + "/zel/aggiorna.zip";
  // The same-host case lists only another host yet completes, so the item's own host passes. The
  // listed case spells the host in different letter case. The every-hop case is allowed its first
  // hop but refused at localhost, which is not listed.
  const struct {
    const char* name;
    std::string path;
    std::vector<std::string> redirectHosts;
    DownloadOutcome outcome;
    const char* detail;  // a part of the result's detail
  } cases[] = {
      {"same host",
       "/fault/redirect/zel/aggiorna.zip",
       {"mirror.example"},
       DownloadOutcome::Completed,
       ""},
      {"any host when none are listed", toOther, {}, DownloadOutcome::Completed, ""},
      {"a listed host", toOther, {"Mirror.Example", "127.0.0.2"}, DownloadOutcome::Completed, ""},
      {"a host not listed",
       toOther,
       {"mirror.example"},
       DownloadOutcome::RedirectRefused,
       "127.0.0.2"},
      {"every hop is checked",
       "/fault/redirect-to/http/" + elsewhere + "/fault/redirect-to/http/localhost:" +
           std::to_string(server_->Port()) + "/zel/aggiorna.zip",
       {"127.0.0.2"},
       DownloadOutcome::RedirectRefused,
       "localhost"},
      {"two locations, another host first",
       "/fault/two-locations/http/" + elsewhere + "/zel/aggiorna.zip",
       {},
       DownloadOutcome::RedirectRefused,
       "Location"},
      {"two locations on the same host",
       "/fault/two-locations/http/" + self + "/zel/aggiorna.zip",
       {},
       DownloadOutcome::RedirectRefused,
       "Location"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WebCopyItem item = ItemFor(c.path);
    item.RedirectHosts = c.redirectHosts;
    const DownloadResult result = WebCopy().Execute(item, nullptr);
    EXPECT_EQ(result.outcome, c.outcome) << result.detail;
    // An empty expected detail matches any detail, since finding an empty string returns 0.
    EXPECT_NE(result.detail.find(c.detail), std::string::npos) << result.detail;
    if (c.outcome == DownloadOutcome::Completed) {
      EXPECT_EQ(za::test::ReadFileBytes(dir_ / "download/aggiorna.zip"), body_);
    }
  }
  // A refused redirect asks nothing of where it led: the other server saw
  // only the requests of the two redirects that were followed to it.
  size_t followed = 0;
  // Only the two completed cross-host cases request /zel/aggiorna.zip there. The every-hop case's
  // first hop asks the other server for a /fault/ path, which this search does not match.
  const std::string log = other.RequestLog();
  for (size_t at = log.find("GET /zel/aggiorna.zip "); at != std::string::npos;
       at = log.find("GET /zel/aggiorna.zip ", at + 1))
    ++followed;
  EXPECT_EQ(followed, 2u) << log;
}

// A download over https never continues over http, wherever it leads.
TEST_F(WebCopyTest, HttpsRedirectsStayOnHttps) {
  const std::string plainHostPort = "127.0.0.1:" + std::to_string(server_->Port());
  // A test authority and a certificate for 127.0.0.1 that it signed.
  const std::string tls = (dir_ / "tls").string();
  fs::create_directories(tls);
  const std::string make =
      "cd '" + tls +
      "' && openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 2 "
      "-subj /CN=test-ca -keyout ca.key -out ca.pem && openssl req -newkey ec -pkeyopt "
      "ec_paramgen_curve:P-256 -nodes -subj /CN=127.0.0.1 -keyout server.key -out server.csr && "
      "printf 'subjectAltName=IP:127.0.0.1\\n' > san.ext && openssl x509 -req -in server.csr "
      "-CA ca.pem -CAkey ca.key -CAcreateserial -days 2 -extfile san.ext -out server.pem";
  // The test needs a shell and openssl on the path; without them it stops here.
  ASSERT_EQ(std::system((make + " >/dev/null 2>&1").c_str()), 0);
  LocalHttpServer secure(dir_ / "www", tls + "/server.pem", tls + "/server.key");
  for (const auto& [path, outcome] :
       {std::pair{std::string("/fault/redirect/zel/aggiorna.zip"), DownloadOutcome::Completed},
        std::pair{"/fault/redirect-to/http/" + plainHostPort + "/zel/aggiorna.zip",
                  DownloadOutcome::RedirectRefused}}) {
    SCOPED_TRACE(path);
    WebCopyItem overHttps{secure.BaseUrl() + path, (dir_ / "download").string(), "aggiorna.zip"};
    // Points verification at the test CA so the self-made certificate can verify.
    overHttps.CaFile = tls + "/ca.pem";
    const DownloadResult result = WebCopy().Execute(overHttps, nullptr);
    EXPECT_EQ(result.outcome, outcome) << result.detail;
    EXPECT_FALSE(result.detail.empty() && outcome != DownloadOutcome::Completed);
  }
  // Both servers log to one file: only the redirect over https was
  // followed; the refused one asked nobody.
  const std::string log = server_->RequestLog();
  size_t followed = 0;
  for (size_t at = log.find("GET /zel/aggiorna.zip "); at != std::string::npos;
       at = log.find("GET /zel/aggiorna.zip ", at + 1))
    ++followed;
  EXPECT_EQ(followed, 1u) << log;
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
    // Records the last total reported and returns true once any byte has arrived. The test expects
    // that return to stop the transfer, since the download ends Cancelled with more than zero
    // bytes received.
    bool TransferProgress(int64_t received, int64_t total, double) override {
      lastTotal = total;
      return received > 0;
    }
    void TransferEnded() override { ++ended; }
  } observer;
  // The slow path leaves time for the cancel to land mid-body, so the received count falls
  // strictly between 0 and 300,000.
  const DownloadResult result =
      WebCopy().Execute(ItemFor("/fault/slow/zel/aggiorna.zip"), &observer);
  EXPECT_EQ(result.outcome, DownloadOutcome::Cancelled);
  EXPECT_GT(result.received, 0);
  EXPECT_LT(result.received, static_cast<int64_t>(body_.size()));
  // The total passed to the observer is the full 300,000-byte body, not the bytes received so far.
  EXPECT_EQ(observer.lastTotal, static_cast<int64_t>(body_.size()));
  // Start and end are each reported once, even when the observer cancels.
  EXPECT_EQ(observer.started, 1);
  EXPECT_EQ(observer.ended, 1);
  EXPECT_TRUE(DownloadFolder().empty());
}

TEST_F(WebCopyTest, UnwritableTargetFolderIsReported) {
  za::test::WriteFileBytes(dir_ / "download", {'x'});  // a file where the folder should be
  // Making the download folder fails because a file holds its name, and this must end as
  // CannotWrite with a reason.
  const DownloadResult result = WebCopy().Execute(ItemFor("/zel/aggiorna.zip"), nullptr);
  EXPECT_EQ(result.outcome, DownloadOutcome::CannotWrite);
  EXPECT_FALSE(result.detail.empty());
}

}  // namespace
}  // namespace tervane
