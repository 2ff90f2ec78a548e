#pragma once

#include <cstdint>
#include <functional>

namespace za::test {

// Runs work in a child process and answers by how much its peak resident
// memory grew while the work ran, in KiB; -1 when that cannot be measured
// here. The child's peak is reset at its start, so the parent's own history
// does not count.
int64_t PeakMemoryGrowthKiB(const std::function<void()>& work);

}  // namespace za::test
