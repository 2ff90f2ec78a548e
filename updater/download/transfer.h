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
};

// Who shows a transfer's progress: a view made for each item, kept while the
// item is transferred; an empty function, or a null view, shows nothing.
using ProgressViews = std::function<std::unique_ptr<DownloadObserver>(const WebCopyItem& item)>;

}  // namespace tervane
