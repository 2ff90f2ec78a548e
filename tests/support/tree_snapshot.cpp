#include "tests/support/tree_snapshot.h"

#include "tests/support/temp_dir.h"

namespace za::test {

TreeSnapshot SnapshotOf(const std::filesystem::path& root) {
  TreeSnapshot snapshot;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    const std::u8string relative = entry.path().lexically_relative(root).generic_u8string();
    snapshot[std::string(relative.begin(), relative.end())] =
        entry.is_regular_file() && !entry.is_symlink() ? ReadFileBytes(entry.path())
                                                       : std::vector<uint8_t>{};
  }
  return snapshot;
}

TreeSnapshot Without(const TreeSnapshot& snapshot, const std::string& inside) {
  TreeSnapshot rest;
  for (const auto& [path, bytes] : snapshot)
    if (path != inside && path.rfind(inside + "/", 0) != 0) rest[path] = bytes;
  return rest;
}

}  // namespace za::test
