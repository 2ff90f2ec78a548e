// HTTP downloads with libcurl: every request checked, the size bounded, the file kept only whole.
#include "updater/net/web_copy.h"

#include <curl/curl.h>
#include <curl/header.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>

#include "archive/replacement_file.h"
#include "updater/net/system_proxy.h"
#include "updater/platform/paths.h"

namespace tervane {
namespace {

constexpr long kPieceSize = 4096;
constexpr long kMaxRedirects = 20;
// While no data comes, the observer is still called this often, so that a
// window pumping its events there stays responsive.
constexpr int kWaitSliceMs = 50;
// The detail of a redirect refused for naming two places.
constexpr char kTwoLocations[] = "Location ripetuto nella risposta di reindirizzamento";

struct CurlDeleter {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct MultiDeleter {
  void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
struct HeaderListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

void InitialiseCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

std::string Lowered(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The scheme and host of `url`, lower-cased; false when it is not a URL.
bool SchemeAndHost(const std::string& url, std::string& scheme, std::string& host) {
  std::unique_ptr<CURLU, UrlDeleter> parsed(curl_url());
  if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
    return false;
  char* part = nullptr;
  if (curl_url_get(parsed.get(), CURLUPART_SCHEME, &part, 0) != CURLUE_OK) return false;
  scheme = Lowered(part);
  curl_free(part);
  if (curl_url_get(parsed.get(), CURLUPART_HOST, &part, 0) != CURLUE_OK) return false;
  host = Lowered(part);
  curl_free(part);
  return true;
}

struct Transfer {
  CURL* curl = nullptr;
  const WebCopyItem* item = nullptr;
  // Writes the next piece of the body; false when it cannot.
  std::function<bool(const char* data, size_t length)> write;
  // Keeps what was written once the whole body arrived; false when it cannot.
  std::function<bool()> keep;
  DownloadObserver* observer = nullptr;
  // A range request's: what was asked, and what the answer said.
  const RangeRequest* range = nullptr;
  bool whole = false;
  bool rangeMismatch = false;
  bool rangeUnserved = false;  // an answer that is neither the part nor the item
  int64_t itemSize = -1;
  std::string etag;
  std::string lastModified;
  int64_t maxBytes = -1;
  std::string refusedRedirect;
  bool noRoom = false;
  int64_t received = 0;
  bool tooLarge = false;
  bool writeFailed = false;
  int writeErrno = 0;
  bool cancelled = false;
  std::optional<ProxyRoute> proxy;  // the system's, when it has one
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
};

// Whether a request of the item's transfer may go to `url`: from https only
// to https; to any host unless the item lists hosts, then to those and the
// item's own. (What makes a release authentic is its signed manifest, not
// the host that serves it.)
bool RequestAllowed(const WebCopyItem& item, const std::string& url) {
  std::string fromScheme, fromHost, toScheme, toHost;
  if (!SchemeAndHost(item.URL, fromScheme, fromHost) || !SchemeAndHost(url, toScheme, toHost))
    return false;
  if (fromScheme == "https" && toScheme != "https") return false;
  if (item.RedirectHosts.empty() || toHost == fromHost) return true;
  for (const std::string& allowed : item.RedirectHosts)
    if (toHost == Lowered(allowed)) return true;
  return false;
}

// Runs before each request libcurl makes, the first and every redirect it
// follows, once connected and before anything is sent: the URL checked is
// the one libcurl is about to ask for, so it is never a header read apart
// from libcurl's own reading.
int OnRequest(void* user, char*, char*, int, int) {
  auto* t = static_cast<Transfer*>(user);
  char* url = nullptr;
  curl_easy_getinfo(t->curl, CURLINFO_EFFECTIVE_URL, &url);
  if (url != nullptr && RequestAllowed(*t->item, url)) return CURL_PREREQFUNC_OK;
  t->refusedRedirect = url != nullptr ? url : "";
  return CURL_PREREQFUNC_ABORT;
}

// How many Location headers the response whose headers just ended holds,
// as libcurl read them.
size_t LocationCount(CURL* curl) {
  curl_header* location = nullptr;
  if (curl_easy_header(curl, "Location", 0, CURLH_HEADER, -1, &location) != CURLHE_OK) return 0;
  return location->amount;
}

// The value of the response's last `name` header, empty when there is none.
std::string HeaderValue(CURL* curl, const char* name) {
  curl_header* header = nullptr;
  if (curl_easy_header(curl, name, 0, CURLH_HEADER, -1, &header) != CURLHE_OK) return {};
  return header->value;
}

// Reads the decimal digits at `at` into `number`, moving past them; false
// when there are none or they do not fit.
bool ReadNumber(const std::string& text, size_t& at, int64_t& number) {
  const char* first = text.data() + at;
  const auto [end, error] = std::from_chars(first, text.data() + text.size(), number);
  if (error != std::errc() || end == first || *first == '-') return false;
  at += static_cast<size_t>(end - first);
  return true;
}

// Whether a Content-Range value, "bytes FIRST-LAST/SIZE" with SIZE perhaps
// "*" and nothing else, names exactly the bytes asked for; `size` gets SIZE,
// -1 when "*".
bool PartAsAsked(const std::string& value, const RangeRequest& asked, int64_t& size) {
  constexpr char kUnit[] = "bytes ";
  int64_t first = -1, last = -1;
  size_t at = sizeof kUnit - 1;
  if (value.compare(0, at, kUnit) != 0 || !ReadNumber(value, at, first) ||
      value.compare(at, 1, "-") != 0 || !ReadNumber(value, ++at, last) ||
      value.compare(at, 1, "/") != 0)
    return false;
  if (first != asked.first || last != asked.first + asked.length - 1) return false;
  ++at;
  if (value.compare(at, std::string::npos, "*") == 0) {
    size = -1;
    return true;
  }
  return ReadNumber(value, at, size) && at == value.size() && size > last;
}

// A range request's final response: the part asked for, or the whole item,
// with the item's validators; a part of other bytes, or an answer that is
// neither (no content, a choice without a place), is refused before its body
// could be written in place.
bool TakeRangeAnswer(Transfer& t, long status) {
  t.etag = HeaderValue(t.curl, "ETag");
  t.lastModified = HeaderValue(t.curl, "Last-Modified");
  if (status == 200) {
    t.whole = true;
    return true;
  }
  if (status != 206) {
    t.rangeUnserved = true;
    return false;
  }
  if (!PartAsAsked(HeaderValue(t.curl, "Content-Range"), *t.range, t.itemSize)) {
    t.rangeMismatch = true;
    return false;
  }
  t.maxBytes = t.range->length;
  return true;
}

// Looks at each response's headers as they end: a redirect that names more
// than one place is refused (a client may follow either), and a body
// announced larger than the target's disk can take is refused before any
// of it is written.
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t length = size * count;
  if (!(length == 2 && data[0] == '\r' && data[1] == '\n') && !(length == 1 && data[0] == '\n'))
    return length;
  long status = 0;
  curl_easy_getinfo(t->curl, CURLINFO_RESPONSE_CODE, &status);
  if (status >= 300 && status < 400 && LocationCount(t->curl) > 1) {
    t->refusedRedirect = kTwoLocations;
    return 0;
  }
  curl_off_t announced = -1;
  curl_easy_getinfo(t->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
  std::error_code error;
  const auto space = std::filesystem::space(pathFromUtf8(t->item->TargetDir), error);
  if (status >= 200 && status < 300 && announced > 0 && !error &&
      static_cast<uintmax_t>(announced) > space.available) {
    t->noRoom = true;
    return 0;
  }
  // A redirect that is followed brings no body; statuses of 400 and above
  // end the transfer by themselves.
  const bool followed = status >= 300 && status < 400 && LocationCount(t->curl) == 1;
  if (t->range != nullptr && status >= 200 && status < 400 && !followed &&
      !TakeRangeAnswer(*t, status))
    return 0;
  return length;
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t length = size * count;
  if (t->cancelled) return 0;
  if (t->maxBytes >= 0 && static_cast<int64_t>(length) > t->maxBytes - t->received) {
    t->tooLarge = true;
    return 0;
  }
  errno = 0;
  if (!t->write(data, length)) {
    t->writeFailed = true;
    // A stream may fail without saying why: never "Success" as the reason.
    t->writeErrno = errno != 0 ? errno : EIO;
    return 0;
  }
  t->received += static_cast<int64_t>(length);
  return length;
}

// Tells the observer how far the transfer is; answers true to cancel. Once
// the body is complete (finished) a cancel comes too late and is ignored.
bool Notify(Transfer& t, curl_off_t total, bool finished = false) {
  if (t.observer == nullptr) return false;
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - t.start).count();
  const double rate = seconds > 0 ? static_cast<double>(t.received) / seconds : 0.0;
  const bool cancel = t.observer->TransferProgress(t.received, total > 0 ? total : -1, rate);
  if (cancel && !finished) t.cancelled = true;
  return t.cancelled;
}

// Runs the transfer to its end on this thread, waiting for data in short
// slices and calling the observer after each.
CURLcode Perform(CURL* c, Transfer& t) {
  std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
  if (!multi || curl_multi_add_handle(multi.get(), c) != CURLM_OK) return CURLE_OUT_OF_MEMORY;
  CURLcode code = CURLE_OK;
  for (int running = 1; running > 0;) {
    if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
      code = CURLE_RECV_ERROR;
      break;
    }
    curl_off_t total = -1;
    if (running == 0) {
      // A body that came in one go is still shown whole.
      curl_easy_getinfo(c, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total);
      Notify(t, total, true);
      break;
    }
    curl_multi_poll(multi.get(), nullptr, 0, kWaitSliceMs, nullptr);
    curl_easy_getinfo(c, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total);
    if (Notify(t, total)) {
      code = CURLE_ABORTED_BY_CALLBACK;
      break;
    }
  }
  int left = 0;
  while (CURLMsg* message = curl_multi_info_read(multi.get(), &left))
    if (message->msg == CURLMSG_DONE && message->easy_handle == c) code = message->data.result;
  curl_multi_remove_handle(multi.get(), c);
  return code;
}

// Performs the transfer and puts in `result` the status, the length the
// server announced and the bytes that came.
CURLcode PerformInto(CURL* c, Transfer& t, DownloadResult& result) {
  const CURLcode code = Perform(c, t);
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &result.httpStatus);
  curl_off_t length = -1;
  curl_easy_getinfo(c, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  result.announced = length;
  result.received = t.received;
  return code;
}

// Partial files of the same target that earlier versions left when killed
// (a download now leaves none: it is written as an unnamed file).
void RemoveLeftoverPartialFiles(const std::filesystem::path& target) {
  const std::string prefix = utf8Of(target.filename()) + ".part-";
  std::error_code error;
  for (std::filesystem::directory_iterator it(target.parent_path(), error), end;
       !error && it != end; it.increment(error)) {
    if (utf8Of(it->path().filename()).rfind(prefix, 0) == 0 &&
        it->symlink_status(error).type() == std::filesystem::file_type::regular)
      std::filesystem::remove(it->path(), error);
  }
}

// The transfer's settings: the item's URL, bounds and trust, no cache, the
// transfer's own callbacks.
void Configure(CURL* c, const WebCopyItem& item, const WebCopy& copy, curl_slist* headers,
               Transfer& transfer) {
  curl_easy_setopt(c, CURLOPT_URL, item.URL.c_str());
  // Without the system's settings libcurl takes the environment's.
  transfer.proxy = systemProxyRoute(item.URL);
  if (transfer.proxy) {
    curl_easy_setopt(c, CURLOPT_PROXY, transfer.proxy->proxy.c_str());
    curl_easy_setopt(c, CURLOPT_NOPROXY, transfer.proxy->noProxy.c_str());
  }
  curl_easy_setopt(c, CURLOPT_USERAGENT, copy.Agent.c_str());
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  const bool secure = item.URL.rfind("https:", 0) == 0;
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, OnHeader);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(c, CURLOPT_PREREQFUNCTION, OnRequest);
  curl_easy_setopt(c, CURLOPT_PREREQDATA, &transfer);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!item.CaFile.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, item.CaFile.c_str());
  curl_easy_setopt(c, CURLOPT_BUFFERSIZE, kPieceSize);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_TIMEOUT,
                   item.TimeoutSeconds > 0 ? item.TimeoutSeconds : copy.TimeoutSeconds);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, copy.ConnectTimeoutSeconds);
  // Give up on a server that sends nothing for a minute.
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 60L);
  // A Content-Length above the bound is refused before anything is written;
  // a body that runs past it is cut where it does.
  if (item.MaxBytes >= 0) curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, curl_off_t{item.MaxBytes});
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
  // The observer is called from the wait loop only, never from inside the
  // transport, so whatever it does (a window pumping its events) cannot
  // unwind through C code.
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 1L);
  // Statuses of 300 and above end the transfer before any body is written.
  curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
}

// What became of a transfer that ended with `code`; a complete body is put
// in the target's place here.
void Conclude(CURLcode code, const Transfer& transfer, const WebCopyItem& item,
              DownloadResult& result) {
  if (transfer.cancelled) {
    result.outcome = DownloadOutcome::Cancelled;
  } else if (!transfer.refusedRedirect.empty() || code == CURLE_UNSUPPORTED_PROTOCOL) {
    result.outcome = DownloadOutcome::RedirectRefused;
    result.detail =
        transfer.refusedRedirect.empty() ? curl_easy_strerror(code) : transfer.refusedRedirect;
  } else if (transfer.noRoom) {
    result.outcome = DownloadOutcome::CannotWrite;
    result.detail = std::strerror(ENOSPC);
  } else if (code == CURLE_OPERATION_TIMEDOUT) {
    result.outcome = DownloadOutcome::TimedOut;
    result.detail = curl_easy_strerror(code);
  } else if (transfer.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
    result.outcome = DownloadOutcome::TooLarge;
    result.detail = std::to_string(item.MaxBytes) + " byte";
  } else if (transfer.writeFailed) {
    result.outcome = DownloadOutcome::CannotWrite;
    result.detail = std::strerror(transfer.writeErrno);
  } else if (code == CURLE_HTTP_RETURNED_ERROR || (code == CURLE_OK && result.httpStatus >= 300)) {
    result.outcome = DownloadOutcome::HttpError;
    result.detail = "HTTP " + std::to_string(result.httpStatus);
  } else if (code == CURLE_PARTIAL_FILE ||
             (code == CURLE_OK && result.announced >= 0 && transfer.received != result.announced)) {
    result.outcome = DownloadOutcome::Truncated;
    result.detail = curl_easy_strerror(CURLE_PARTIAL_FILE);
  } else if (code != CURLE_OK) {
    result.outcome = code == CURLE_RECV_ERROR && transfer.received > 0
                         ? DownloadOutcome::Truncated
                         : DownloadOutcome::NoResponse;
    result.detail = curl_easy_strerror(code);
  } else if (!transfer.keep()) {
    result.outcome = DownloadOutcome::CannotWrite;
    result.detail = std::strerror(errno);
  } else {
    result.outcome = DownloadOutcome::Completed;
  }
}

// Tells the observer, if any, that a transfer starts, and that it ended on
// every way out.
class ObservedTransfer {
 public:
  explicit ObservedTransfer(DownloadObserver* observer) : observer_(observer) {
    if (observer_ != nullptr) observer_->TransferStarted();
  }
  ~ObservedTransfer() {
    if (observer_ != nullptr) observer_->TransferEnded();
  }
  ObservedTransfer(const ObservedTransfer&) = delete;
  ObservedTransfer& operator=(const ObservedTransfer&) = delete;

 private:
  DownloadObserver* observer_;
};

}  // namespace

DownloadResult WebCopy::Execute(const WebCopyItem& item, DownloadObserver* observer) const {
  InitialiseCurlOnce();
  DownloadResult result;
  const ObservedTransfer observed(observer);

  std::error_code error;
  std::filesystem::create_directories(pathFromUtf8(item.TargetDir), error);
  const std::filesystem::path target =
      pathFromUtf8(item.TargetDir) / pathFromUtf8(item.TargetFilename);
  RemoveLeftoverPartialFiles(target);
  // The body is written beside the target and takes its place only whole.
  const auto file =
      za::TReplacementFile::Create(utf8Of(target), za::TReplacementFile::TTarget::Absent);
  if (!file) {
    result.outcome = DownloadOutcome::CannotWrite;
    result.detail = std::strerror(errno);
    return result;
  }

  std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  std::unique_ptr<curl_slist, HeaderListDeleter> headers(
      curl_slist_append(curl_slist_append(nullptr, "Cache-Control: no-cache"), "Pragma: no-cache"));
  Transfer transfer;
  transfer.curl = curl.get();
  transfer.item = &item;
  transfer.write = [&file](const char* data, size_t length) {
    return file->Stream().Write(data, static_cast<int64_t>(length)) == static_cast<int64_t>(length);
  };
  transfer.keep = [&file] { return file->Flush() && file->Commit(); };
  transfer.observer = observer;
  transfer.maxBytes = item.MaxBytes;
  Configure(curl.get(), item, *this, headers.get(), transfer);

  const CURLcode code = PerformInto(curl.get(), transfer, result);
  Conclude(code, transfer, item, result);
  return result;
}

RangeResult WebCopy::ExecuteRange(const WebCopyItem& item, const RangeRequest& request,
                                  DownloadObserver* observer) const {
  InitialiseCurlOnce();
  RangeResult answer;
  DownloadResult& result = answer.download;
  const ObservedTransfer observed(observer);
  if (request.first < 0 || request.length <= 0 ||
      request.length > std::numeric_limits<int64_t>::max() - request.first) {
    result.detail = "Range";
    return answer;
  }

  std::error_code error;
  std::filesystem::create_directories(pathFromUtf8(item.TargetDir), error);
  const std::filesystem::path target =
      pathFromUtf8(item.TargetDir) / pathFromUtf8(item.TargetFilename);
  // The target is made when absent and otherwise kept: the part goes in at
  // its own offset.
  { std::ofstream made(target, std::ios::binary | std::ios::app); }
  std::fstream file(target, std::ios::binary | std::ios::in | std::ios::out);
  if (!file) {
    result.outcome = DownloadOutcome::CannotWrite;
    result.detail = std::strerror(errno);
    return answer;
  }

  std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  curl_slist* list =
      curl_slist_append(curl_slist_append(nullptr, "Cache-Control: no-cache"), "Pragma: no-cache");
  if (!request.validator.empty())
    list = curl_slist_append(list, ("If-Range: " + request.validator).c_str());
  std::unique_ptr<curl_slist, HeaderListDeleter> headers(list);
  Transfer transfer;
  transfer.curl = curl.get();
  transfer.item = &item;
  transfer.range = &request;
  transfer.write = [&](const char* data, size_t length) {
    file.seekp((transfer.whole ? 0 : request.first) + transfer.received);
    file.write(data, static_cast<std::streamsize>(length));
    return static_cast<bool>(file);
  };
  transfer.keep = [&] {
    file.flush();
    if (!file) return false;
    file.close();
    std::error_code cut;
    if (transfer.whole) std::filesystem::resize_file(target, transfer.received, cut);
    return !cut;
  };
  transfer.observer = observer;
  transfer.maxBytes = item.MaxBytes;
  Configure(curl.get(), item, *this, headers.get(), transfer);
  const std::string range =
      std::to_string(request.first) + "-" + std::to_string(request.first + request.length - 1);
  curl_easy_setopt(curl.get(), CURLOPT_RANGE, range.c_str());

  const CURLcode code = PerformInto(curl.get(), transfer, result);
  answer.etag = transfer.etag;
  answer.lastModified = transfer.lastModified;
  if (transfer.rangeMismatch) {
    answer.reply = RangeReply::Mismatched;
    result.outcome = DownloadOutcome::HttpError;
    result.detail = "Content-Range " + HeaderValue(curl.get(), "Content-Range");
    return answer;
  }
  if (transfer.rangeUnserved) {
    result.outcome = DownloadOutcome::HttpError;
    result.detail = "HTTP " + std::to_string(result.httpStatus);
    return answer;
  }
  Conclude(code, transfer, item, result);
  if (result.httpStatus == 206) {
    answer.reply = RangeReply::Part;
    answer.itemSize = transfer.itemSize;
    if (result.outcome == DownloadOutcome::Completed && transfer.received != request.length) {
      result.outcome = DownloadOutcome::Truncated;
      result.detail = curl_easy_strerror(CURLE_PARTIAL_FILE);
    }
  } else if (transfer.whole && result.httpStatus >= 200 && result.httpStatus < 300) {
    answer.reply = RangeReply::Whole;
    answer.itemSize =
        result.outcome == DownloadOutcome::Completed ? transfer.received : result.announced;
  }
  return answer;
}

}  // namespace tervane
