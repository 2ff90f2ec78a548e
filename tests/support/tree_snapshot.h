#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace za::test {

// Every file and folder below a root, by relative path, with the bytes of
// the files: taken before and after an extraction to prove what changed.
using TreeSnapshot = std::map<std::string, std::vector<uint8_t>>;

TreeSnapshot SnapshotOf(const std::filesystem::path& root);

// The snapshot without the entries at or below the relative folder `inside`.
TreeSnapshot Without(const TreeSnapshot& snapshot, const std::string& inside);

}  // namespace za::test
