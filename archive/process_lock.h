#pragma once

#include <mutex>

namespace za {

// The one lock that every processing operation of every archive component of
// the process holds for its whole run. Re-entrant: an event handler may start
// another operation on the same thread.
std::recursive_mutex& ArchiveProcessLock();

}  // namespace za
