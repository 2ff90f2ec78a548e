#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tervane {

// What became of one download. Only Completed leaves a file at the target.
enum class DownloadOutcome {
  Completed,
  NoResponse,       // no connection, unknown host, refused, time-out, redirect loop
  HttpError,        // a final status of 300 or above
  Truncated,        // the body ended before the announced length
  Cancelled,        // "Cancella" was pressed
  CannotWrite,      // the target folder or file could not be made or written
  TooLarge,         // announced or sent more than the item's bound
  TimedOut,         // the transfer took longer than allowed, or stalled
  RedirectRefused,  // to a host not listed, from https to http, or naming two places
};

struct DownloadResult {
  DownloadOutcome outcome = DownloadOutcome::NoResponse;
  long httpStatus = 0;
  int64_t received = 0;
  int64_t announced = -1;  // the Content-Length, -1 when the server gave none
  std::string detail;      // the transport's or file system's reason, for messages
};

// The progress window's view of a transfer. Every call runs on the thread
// that started the transfer, between pieces and while waiting for data, so
// a window can pump its events there.
class DownloadObserver {
 public:
  virtual ~DownloadObserver() = default;
  virtual void TransferStarted() {}
  // received and total (-1 when unknown) in bytes, rate in bytes a second.
  // Answers true to cancel after the current piece.
  virtual bool TransferProgress(int64_t received, int64_t total, double bytesPerSecond) = 0;
  virtual void TransferEnded() {}
};

// One item of the download component: where from and where to.
struct WebCopyItem {
  std::string URL;
  std::string TargetDir;
  std::string TargetFilename;
  int64_t MaxBytes = -1;    // the largest body taken; -1: no bound
  long TimeoutSeconds = 0;  // of the whole transfer; 0: the component's own
  // When not empty, the only hosts besides the URL's own that a redirect
  // may lead to; empty: any host. A redirect from https always stays on
  // https.
  std::vector<std::string> RedirectHosts = {};
  // Certificates of the authorities that https servers are checked
  // against; empty: the system's.
  std::string CaFile = {};
};

// One part of an item asked for alone, with a single-range request:
// `length` bytes from `first`, sent only while the item is the one that
// `validator` names (the strong ETag, else the Last-Modified date, that the
// server gave for it; empty: whatever the item now is).
struct RangeRequest {
  int64_t first = 0;
  int64_t length = 0;
  std::string validator;
};

// How the server answered a range request.
enum class RangeReply {
  Part,        // 206 with exactly the bytes asked for
  Whole,       // 200: the whole item (Range ignored, or the item changed)
  Unserved,    // 416, 501 or no answer: no part of it was written
  Mismatched,  // 206 for other bytes than asked for: nothing of it is kept
};

struct RangeResult {
  RangeReply reply = RangeReply::Unserved;
  // Completed when the part, or the whole item, arrived and was written.
  DownloadResult download;
  int64_t itemSize = -1;  // the item's size as the server gave it, -1: not given
  std::string etag;       // the response's validators, empty when not given
  std::string lastModified;
};

}  // namespace tervane
