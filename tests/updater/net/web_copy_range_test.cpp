// Single-range requests against the test server: parts land at their own
// offsets and nothing else of the target changes; a server that ignores
// Range, refuses it, sends another range, or holds another file by now is
// told apart. Bytes are counted where the server sends them.
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "tests/support/local_http_server.h"
#include "tests/support/temp_dir.h"
#include "updater/net/web_copy.h"

namespace tervane {
namespace {

namespace fs = std::filesystem;
using za::test::LocalHttpServer;
using za::test::ReadFileBytes;
using za::test::TempDir;
using za::test::WriteFileBytes;
using Bytes = std::vector<uint8_t>;

Bytes Body(size_t size, uint8_t seed) {
  Bytes body(size);
  for (size_t i = 0; i < size; ++i) body[i] = static_cast<uint8_t>(i * 7 + i / 4096 + seed);
  return body;
}

Bytes Slice(const Bytes& bytes, int64_t first, int64_t length) {
  return Bytes(bytes.begin() + first, bytes.begin() + first + length);
}

class WebCopyRange : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir_ / "www/zel");
    fs::create_directories(dir_ / "download");
    WriteFileBytes(dir_ / "www/zel/aggiorna.zip", body_);
    // What the download folder held before: every byte not asked for stays.
    WriteFileBytes(target(), held_);
    server_ = std::make_unique<LocalHttpServer>(dir_ / "www");
  }

  fs::path target() const { return dir_ / "download/aggiorna.zip"; }

  RangeResult Fetch(const std::string& path, int64_t first, int64_t length,
                    const std::string& validator = "", int64_t maxBytes = -1) {
    WebCopyItem item{server_->BaseUrl() + path, (dir_ / "download").string(), "aggiorna.zip"};
    item.MaxBytes = maxBytes;
    return WebCopy().ExecuteRange(item, {first, length, validator}, nullptr);
  }

  TempDir dir_;
  Bytes body_ = Body(300000, 0);
  Bytes held_ = Body(300000, 99);
  std::unique_ptr<LocalHttpServer> server_;
};

// Parts asked for with no validator, the ETag or the Last-Modified date
// that the server gave, each written in place: the file is the held one with
// exactly those bytes replaced, and the server sent those bytes alone.
TEST_F(WebCopyRange, PartsLandAtTheirOffsetsAndNothingElseChanges) {
  const RangeResult tail = Fetch("/zel/aggiorna.zip", 290000, 10000);
  ASSERT_EQ(tail.reply, RangeReply::Part);
  ASSERT_EQ(tail.download.outcome, DownloadOutcome::Completed) << tail.download.detail;
  EXPECT_EQ(tail.itemSize, static_cast<int64_t>(body_.size()));
  ASSERT_FALSE(tail.etag.empty());
  ASSERT_FALSE(tail.lastModified.empty());
  const struct {
    int64_t first, length;
    std::string validator;
  } parts[] = {{0, 1, ""}, {1000, 5000, tail.etag}, {150000, 70000, tail.lastModified}};
  Bytes expected = held_;
  std::copy(body_.begin() + 290000, body_.end(), expected.begin() + 290000);
  int64_t asked = 10000;
  for (const auto& part : parts) {
    SCOPED_TRACE(part.first);
    const RangeResult result = Fetch("/zel/aggiorna.zip", part.first, part.length, part.validator);
    EXPECT_EQ(result.reply, RangeReply::Part);
    EXPECT_EQ(result.download.outcome, DownloadOutcome::Completed) << result.download.detail;
    EXPECT_EQ(result.download.received, part.length);
    std::copy_n(body_.begin() + part.first, part.length, expected.begin() + part.first);
    asked += part.length;
  }
  EXPECT_EQ(ReadFileBytes(target()), expected);
  EXPECT_EQ(server_->BodyBytesSent(), asked);
}

// A part into a folder where there is no file yet makes one of the part's
// end, the bytes before it a hole.
TEST_F(WebCopyRange, APartMakesTheTargetWhenAbsent) {
  fs::remove(target());
  const RangeResult result = Fetch("/zel/aggiorna.zip", 200000, 100000);
  ASSERT_EQ(result.download.outcome, DownloadOutcome::Completed) << result.download.detail;
  const Bytes written = ReadFileBytes(target());
  ASSERT_EQ(written.size(), body_.size());
  EXPECT_EQ(Slice(written, 200000, 100000), Slice(body_, 200000, 100000));
  EXPECT_EQ(Slice(written, 0, 200000), Bytes(200000, 0));
}

// Servers that do not serve the part: the whole item used in its place, or
// nothing written at all.
TEST_F(WebCopyRange, AnswersOtherThanThePartAreToldApart) {
  const Bytes changed = Body(250000, 42);
  const struct {
    const char* why;
    std::string path;
    int64_t first, length;
    bool archiveChanged;
    RangeReply reply;
    DownloadOutcome outcome;
    long status;
    int64_t sent;
  } cases[] = {
      {"Range ignored", "/fault/no-range/zel/aggiorna.zip", 1000, 10, false, RangeReply::Whole,
       DownloadOutcome::Completed, 200, 300000},
      {"the archive changed since", "/zel/aggiorna.zip", 1000, 10, true, RangeReply::Whole,
       DownloadOutcome::Completed, 200, 250000},
      {"ranges refused", "/fault/range-501/zel/aggiorna.zip", 1000, 10, false, RangeReply::Unserved,
       DownloadOutcome::HttpError, 501, 0},
      {"past the end", "/zel/aggiorna.zip", 300000, 10, false, RangeReply::Unserved,
       DownloadOutcome::HttpError, 416, 0},
      {"another range sent", "/fault/range-other/zel/aggiorna.zip", 1000, 10, false,
       RangeReply::Mismatched, DownloadOutcome::HttpError, 206, 10},
      {"a Content-Range without the size", "/fault/range-malformed/zel/aggiorna.zip", 1000, 10,
       false, RangeReply::Mismatched, DownloadOutcome::HttpError, 206, 10},
      {"no such file", "/zel/altro.zip", 1000, 10, false, RangeReply::Unserved,
       DownloadOutcome::HttpError, 404, 0},
      // Neither the part nor the item: their bodies are not written in place.
      {"a choice without a place", "/fault/300/zel/aggiorna.zip", 1000, 10, false,
       RangeReply::Unserved, DownloadOutcome::HttpError, 300, 0},
      {"no content", "/fault/204/zel/aggiorna.zip", 1000, 10, false, RangeReply::Unserved,
       DownloadOutcome::HttpError, 204, 0},
  };
  const std::string etag = Fetch("/zel/aggiorna.zip", 0, 1).etag;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    WriteFileBytes(target(), held_);
    WriteFileBytes(dir_ / "www/zel/aggiorna.zip", c.archiveChanged ? changed : body_);
    const int64_t before = server_->BodyBytesSent();
    const RangeResult result = Fetch(c.path, c.first, c.length, etag);
    EXPECT_EQ(result.reply, c.reply);
    EXPECT_EQ(result.download.outcome, c.outcome) << result.download.detail;
    EXPECT_EQ(result.download.httpStatus, c.status);
    EXPECT_EQ(server_->BodyBytesSent() - before, c.sent);
    if (c.reply == RangeReply::Whole) {
      const Bytes& now = c.archiveChanged ? changed : body_;
      EXPECT_EQ(ReadFileBytes(target()), now);
      EXPECT_EQ(result.itemSize, static_cast<int64_t>(now.size()));
      EXPECT_EQ(result.etag != etag, c.archiveChanged);
    } else {
      EXPECT_EQ(ReadFileBytes(target()), held_);
    }
  }
}

// A part whose end lies past the largest offset is not asked for.
TEST_F(WebCopyRange, APartPastTheLargestOffsetIsNotAskedFor) {
  const int64_t largest = std::numeric_limits<int64_t>::max();
  const RangeResult result = Fetch("/zel/aggiorna.zip", largest - 5, 10);
  EXPECT_EQ(result.reply, RangeReply::Unserved);
  EXPECT_NE(result.download.outcome, DownloadOutcome::Completed);
  EXPECT_EQ(server_->RequestLog(), "");
  EXPECT_EQ(ReadFileBytes(target()), held_);
}

// The bounds of a whole download hold for parts and for a whole item sent
// in their place.
TEST_F(WebCopyRange, TheItemsBoundHolds) {
  const RangeResult part = Fetch("/zel/aggiorna.zip", 0, 20000, "", 10000);
  EXPECT_EQ(part.download.outcome, DownloadOutcome::TooLarge);
  const RangeResult whole = Fetch("/fault/no-range/zel/aggiorna.zip", 0, 10, "", 10000);
  EXPECT_EQ(whole.download.outcome, DownloadOutcome::TooLarge);
}

// A server that shifts the bytes under a right Content-Range cannot be told
// by the transfer: only the content's check finds it.
TEST_F(WebCopyRange, AShiftedPartIsOnlyFoundByItsContent) {
  const RangeResult result = Fetch("/fault/range-shifted/zel/aggiorna.zip", 1000, 4000);
  EXPECT_EQ(result.reply, RangeReply::Part);
  EXPECT_EQ(result.download.outcome, DownloadOutcome::Completed);
  EXPECT_EQ(Slice(ReadFileBytes(target()), 1000, 4000), Slice(body_, 1001, 4000));
}

}  // namespace
}  // namespace tervane
