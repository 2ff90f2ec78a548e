#include "tests/updater/e2e/small_disk.h"

#include <stdlib.h>

#include <optional>

#include "tests/updater/e2e/child_process.h"

namespace tervane::test {
namespace {

namespace fs = std::filesystem;

// Copies the folder aside, mounts the tmpfs over it, copies the contents
// back in, runs the program and copies the outcome out before the mount
// namespace, and the tmpfs with it, goes away.
constexpr char kScript[] = R"(set -e
folder=$1 size=$2 result=$3
shift 3
aside=$(mktemp -d)
cp -a "$folder/." "$aside"
mount -t tmpfs -o "size=$size,mode=755" tmpfs "$folder"
cp -a "$aside/." "$folder"
rm -rf "$aside"
set +e
"$@"
status=$?
mkdir -p "$result"
cp -a "$folder/." "$result"
exit $status)";

// The namespace options that let this process mount: a mount namespace
// alone when privileged, with a user namespace otherwise.
std::optional<std::vector<std::string>> namespaceCommand() {
  static const std::optional<std::vector<std::string>> found = [] {
    std::string pattern = (fs::temp_directory_path() / "tervane-mount-probe-XXXXXX").string();
    const fs::path probe = mkdtemp(pattern.data());
    std::optional<std::vector<std::string>> answer;
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"unshare", "-m"}, std::vector<std::string>{"unshare", "-rm"}}) {
      std::vector<std::string> arguments = command;
      for (const char* part : {"sh", "-c", "mount -t tmpfs -o size=64k tmpfs \"$1\"", "sh"})
        arguments.emplace_back(part);
      arguments.push_back(probe.string());
      try {
        if (ChildProcess(command.front(), arguments).wait() == 0) {
          answer = command;
          break;
        }
      } catch (const std::exception&) {
        break;  // no unshare at all
      }
    }
    fs::remove_all(probe);
    return answer;
  }();
  return found;
}

}  // namespace

std::string SmallDisk::unavailable() {
  return namespaceCommand() ? std::string()
                            : "neither a mount namespace nor a user namespace with one can be "
                              "made here (unshare -m and unshare -rm both failed), so no "
                              "small tmpfs can be mounted";
}

std::vector<std::string> SmallDisk::wrapper(const fs::path& folder, const std::string& size,
                                            const fs::path& result) {
  std::vector<std::string> command = *namespaceCommand();
  for (const std::string& part : {std::string("sh"), std::string("-c"), std::string(kScript),
                                  std::string("sh"), folder.string(), size, result.string()})
    command.push_back(part);
  return command;
}

}  // namespace tervane::test
