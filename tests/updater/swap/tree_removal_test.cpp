// The removal of the staging folder: any depth, links removed as links,
// and a folder that cannot be removed renamed aside so that the next
// update finds the staging name free.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/support/temp_dir.h"
#include "updater/platform/file_system.h"
#include "updater/swap/swap_layout.h"
#include "updater/swap/swap_leftovers.h"

namespace tervane::test {
namespace {

namespace fs = std::filesystem;
using za::test::ReadFileText;

class TreeRemoval : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef _WIN32
    GTEST_SKIP() << "the descriptor walk is the POSIX removal";
#else
    fs::create_directories(folder_ / kStagingFolder);
#endif
  }

  za::test::TempDir scratch_;
  const fs::path folder_ = scratch_.Path();
  const std::string installation_ = folder_.string() + "/";
};

#ifndef _WIN32
// Folders nested `depth` deep, with a file at the bottom.
void nest(const fs::path& top, int depth) {
  int fd = ::open(top.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  for (int i = 0; i < depth; ++i) {
    ASSERT_EQ(::mkdirat(fd, "d", 0755), 0) << i;
    const int next = ::openat(fd, "d", O_RDONLY | O_DIRECTORY);
    ::close(fd);
    ASSERT_GE(next, 0) << i;
    fd = next;
  }
  const int file = ::openat(fd, "fondo.bin", O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(file, 0);
  ::close(file);
  ::close(fd);
}
#endif

// Deeper than the descriptors the process may hold (a release with a name
// of 32,766 folders leaves such a tree, which a removal holding one
// descriptor a level cannot remove).
TEST_F(TreeRemoval, AStagingOfAnyDepthGoesAndLinksAreNotFollowed) {
#ifndef _WIN32
  constexpr rlim_t kFewDescriptors = 64;
  rlimit limit;
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
  nest(folder_ / kStagingFolder, 2000);
  fs::create_directories(folder_ / "fuori");
  std::ofstream(folder_ / "fuori" / "dati.txt") << "fuori";
  fs::create_directory_symlink(folder_ / "fuori", folder_ / kStagingFolder / "d" / "link");
  ASSERT_EQ(::mkfifo((folder_ / kStagingFolder / "d" / "fifo").c_str(), 0600), 0);
  rlimit few = limit;
  few.rlim_cur = kFewDescriptors;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &few), 0);
  const bool removed = removeStagingFolder(installation_ + kDownloadFolder);
  ::setrlimit(RLIMIT_NOFILE, &limit);
  EXPECT_TRUE(removed);
  EXPECT_FALSE(fs::exists(folder_ / kStagingFolder));
  EXPECT_EQ(ReadFileText(folder_ / "fuori" / "dati.txt"), "fuori");
#endif
}

// A file that cannot be removed (immutable as root, in a folder without
// write permission otherwise) keeps its folder: the staging folder is
// renamed aside, and removed by a later run once it can be.
TEST_F(TreeRemoval, AStagingThatCannotBeRemovedIsRenamedAside) {
#ifndef _WIN32
  const fs::path locked = folder_ / kStagingFolder / "bloccata";
  fs::create_directories(locked);
  std::ofstream(locked / "file.bin") << "x";
  const bool root = ::geteuid() == 0;
  const std::string chattr = "chattr +i '" + (locked / "file.bin").string() + "' 2>/dev/null";
  if (root && std::system(chattr.c_str()) != 0)
    GTEST_SKIP() << "files cannot be made immutable here (needs root on ext4)";
  if (!root) fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);

  EXPECT_TRUE(removeStagingFolder(installation_ + kDownloadFolder));
  EXPECT_FALSE(fs::exists(folder_ / kStagingFolder));
  const fs::path aside = folder_ / (std::string(kStagingFolder) + ".scartata-1");
  EXPECT_TRUE(fs::exists(aside / "bloccata" / "file.bin"));

  const std::string unlock = "chattr -i '" + (aside / "bloccata" / "file.bin").string() + "'";
  if (root) {
    ASSERT_EQ(std::system(unlock.c_str()), 0);
  } else {
    fs::permissions(aside / "bloccata", fs::perms::owner_all);
  }
  fs::create_directories(folder_ / kStagingFolder);
  EXPECT_TRUE(removeStagingFolder(installation_ + kDownloadFolder));
  EXPECT_FALSE(fs::exists(aside));
#endif
}

}  // namespace
}  // namespace tervane::test
