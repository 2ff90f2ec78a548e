#include "archive/process_lock.h"

namespace za {
namespace {

// Made when the library is loaded, not on first use, so that no two threads
// can race to make it.
std::recursive_mutex processLock;

}  // namespace

std::recursive_mutex& ArchiveProcessLock() { return processLock; }

}  // namespace za
