#include "tests/support/tool_archives.h"

#include <cstdlib>

namespace za::test {
namespace {

std::filesystem::path KeptFolder() {
  const char* folder = std::getenv("TERVANE_TOOL_ARCHIVES");
  if (folder == nullptr || *folder == '\0') return {};
  std::string path = folder;
#ifdef _WIN32
  // A host path, as the same setting gives the host's run: under Wine the
  // host's root is drive Z:.
  if (path[0] == '/') path = "Z:" + path;
#endif
  return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

}  // namespace

void KeepToolArchive(const std::string& key, const std::filesystem::path& file) {
  const std::filesystem::path folder = KeptFolder();
  if (folder.empty()) return;
  const std::filesystem::path copy = folder / key;
  std::filesystem::create_directories(copy.parent_path());
  std::filesystem::copy_file(file, copy, std::filesystem::copy_options::overwrite_existing);
}

std::filesystem::path KeptToolArchive(const std::string& key) {
  const std::filesystem::path folder = KeptFolder();
  if (folder.empty() || !std::filesystem::is_regular_file(folder / key)) return {};
  return folder / key;
}

}  // namespace za::test
