#pragma once

#include <functional>
#include <memory>

#include "updater/download/download.h"

namespace tervane {

// What carries one item from its URL into its target: the download
// component in the program, an in-memory stand-in in the tests.
class Transfer {
 public:
  virtual ~Transfer() = default;
  // Transfers `item`, telling `observer` (when not null) how it goes, and
  // returns once the transfer is over. Only Completed leaves a file at the
  // target.
  virtual DownloadResult copy(const WebCopyItem& item, DownloadObserver* observer) = 0;
  // Asks for one part of `item`'s URL and writes it at its own offset into
  // the target, which is made when absent and otherwise kept: the part's
  // bytes only, or, when the server sends the whole item, the whole item
  // from the start with the file cut to its size. A whole item that does
  // not arrive complete leaves the target's bytes unknown. A transfer that
  // cannot ask for parts answers Unserved and writes nothing.
  virtual RangeResult copyRange(const WebCopyItem& item, const RangeRequest& request,
                                DownloadObserver* observer) {
    static_cast<void>(item);
    static_cast<void>(request);
    static_cast<void>(observer);
    return {};
  }
};

// Who shows a transfer's progress: a view made for each item, kept while the
// item is transferred; an empty function, or a null view, shows nothing.
using ProgressViews = std::function<std::unique_ptr<DownloadObserver>(const WebCopyItem& item)>;

}  // namespace tervane
