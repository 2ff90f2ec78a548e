#pragma once

#include <string>
#include <vector>

namespace tervane {

// The index of the candidate closest to `name` by the cost of the edits
// that make it (insertions, deletions, substitutions and swaps of two
// neighbouring characters, a missing character the cheapest); the first of
// equally close ones. `candidates` must not be empty.
size_t nearestName(const std::string& name, const std::vector<std::string>& candidates);

}  // namespace tervane
