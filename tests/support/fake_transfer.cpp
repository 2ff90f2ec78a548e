#include "tests/support/fake_transfer.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace tervane::test {
namespace {

constexpr int64_t kPiece = 4096;

DownloadResult ended(DownloadOutcome outcome, int64_t received, int64_t announced,
                     std::string detail = {}) {
  DownloadResult result;
  result.outcome = outcome;
  result.received = received;
  result.announced = announced;
  result.detail = std::move(detail);
  return result;
}

std::filesystem::path nativePath(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

bool writeTarget(const WebCopyItem& item, const std::string& bytes) {
  const std::filesystem::path target = nativePath(item.TargetDir) / nativePath(item.TargetFilename);
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out.flush());
}

// The faults that end a transfer before any byte arrives; Completed when
// the body is to be sent.
DownloadResult refusal(FakeTransfer::Fault fault, int64_t announced) {
  using Fault = FakeTransfer::Fault;
  switch (fault) {
    case Fault::NoResponse:
      return ended(DownloadOutcome::NoResponse, 0, -1, "Could not connect to server");
    case Fault::ServerError: {
      DownloadResult result = ended(DownloadOutcome::HttpError, 0, -1);
      result.httpStatus = 500;
      return result;
    }
    case Fault::RedirectRefused:
      return ended(DownloadOutcome::RedirectRefused, 0, -1, "http://altrove.example/");
    default:
      return ended(DownloadOutcome::Completed, 0, announced);
  }
}

}  // namespace

DownloadResult FakeTransfer::copy(const WebCopyItem& item, DownloadObserver* observer) {
  requests.push_back(item);
  const auto found = bodies.find(item.URL);
  if (found == bodies.end()) {
    DownloadResult result = ended(DownloadOutcome::HttpError, 0, -1);
    result.httpStatus = 404;
    return result;
  }
  std::string bytes = found->second.bytes;
  const Fault fault = found->second.fault;
  const int64_t size = static_cast<int64_t>(bytes.size());
  const int64_t announced = size;
  if (DownloadResult refused = refusal(fault, announced);
      refused.outcome != DownloadOutcome::Completed)
    return refused;
  if (item.MaxBytes >= 0 && announced > item.MaxBytes)
    return ended(DownloadOutcome::TooLarge, 0, announced,
                 std::to_string(announced) + " > " + std::to_string(item.MaxBytes));
  if (fault == Fault::Corrupt && !bytes.empty()) bytes[bytes.size() / 2] ^= 1;
  const int64_t sent = fault == Fault::CutShort ? size / 2 : size;
  if (observer) observer->TransferStarted();
  DownloadResult result = ended(DownloadOutcome::Completed, 0, announced);
  while (result.received < sent && result.outcome == DownloadOutcome::Completed) {
    result.received += std::min(kPiece, sent - result.received);
    if (fault == Fault::Stall)
      result = ended(DownloadOutcome::TimedOut, result.received, announced, "no data");
    else if (observer && observer->TransferProgress(result.received, announced, 1e6))
      result = ended(DownloadOutcome::Cancelled, result.received, announced);
  }
  if (result.outcome == DownloadOutcome::Completed && fault == Fault::CutShort)
    result = ended(DownloadOutcome::Truncated, sent, announced);
  if (result.outcome == DownloadOutcome::Completed &&
      (fault == Fault::CannotWrite || !writeTarget(item, bytes)))
    result = ended(DownloadOutcome::CannotWrite, result.received, announced, "Permission denied");
  if (observer) observer->TransferEnded();
  return result;
}

}  // namespace tervane::test
