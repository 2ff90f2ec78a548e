#pragma once

#include <map>
#include <string>
#include <vector>

#include "updater/download/transfer.h"

namespace tervane::test {

// A transfer from memory: serves the bodies it holds, by URL, into the
// item's target in pieces of 4096 bytes, telling the observer as a real
// transfer does, and writes the target only once the whole body arrived.
// A URL it does not hold answers HTTP 404. Each body can be told to fail in
// one way, and the item's bound and the observer's "cancel" are kept.
class FakeTransfer : public Transfer {
 public:
  enum class Fault {
    None,
    NoResponse,       // nobody answers
    ServerError,      // HTTP 500
    Stall,            // the first piece, then nothing until the time-out
    CutShort,         // the body ends half-way through the announced length
    Corrupt,          // one byte changed on the way, the length right
    RedirectRefused,  // sent on to a host the item does not allow
    CannotWrite,      // the target cannot be written
  };
  struct Body {
    std::string bytes;
    Fault fault = Fault::None;
  };

  DownloadResult copy(const WebCopyItem& item, DownloadObserver* observer) override;

  std::map<std::string, Body> bodies;  // by URL
  std::vector<WebCopyItem> requests;   // every item asked for, in order
};

}  // namespace tervane::test
