#pragma once

#include "updater/download/download.h"

namespace tervane {

// The download component: one GET of an item's URL with the user agent
// "WebCopy", no cache, redirects followed, the system's proxy settings and,
// for https, certificate verification. The body is written in pieces of 4096
// bytes into a temporary file beside the target, which replaces the target
// only when the whole body has arrived; on every other outcome the target is
// left as it was and the temporary file is removed.
class WebCopy {
 public:
  std::string Agent = "WebCopy";
  long TimeoutSeconds = 0;  // 0: the transport's own defaults
  long ConnectTimeoutSeconds = 30;

  DownloadResult Execute(const WebCopyItem& item, DownloadObserver* observer) const;
  // One single-range GET of the item, with If-Range when the request names
  // a validator, under the same bounds, limits and redirect rules; the
  // bytes are written in place into the target (see Transfer::copyRange).
  RangeResult ExecuteRange(const WebCopyItem& item, const RangeRequest& request,
                           DownloadObserver* observer) const;
};

}  // namespace tervane
