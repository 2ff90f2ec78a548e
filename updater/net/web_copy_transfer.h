#pragma once

#include "updater/download/transfer.h"
#include "updater/net/web_copy.h"

namespace tervane {

// The program's transfer: each item through the download component.
class WebCopyTransfer : public Transfer {
 public:
  DownloadResult copy(const WebCopyItem& item, DownloadObserver* observer) override {
    return WebCopy().Execute(item, observer);
  }
  RangeResult copyRange(const WebCopyItem& item, const RangeRequest& request,
                        DownloadObserver* observer) override {
    return WebCopy().ExecuteRange(item, request, observer);
  }
};

}  // namespace tervane
