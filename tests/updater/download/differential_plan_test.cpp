// Which items a release fetched in parts takes, and the ranges that hold
// them, over a real installation folder.
#include "updater/download/differential_plan.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "updater/verify/file_digest.h"

namespace tervane {
namespace {

namespace fs = std::filesystem;

ReleaseItem fileItem(const std::string& name, int64_t offset, const std::string& content) {
  return {name,
          name,
          false,
          offset,
          {name, static_cast<int64_t>(content.size()), Sha256OfText(content)}};
}

class DifferentialPlanning : public ::testing::Test {
 protected:
  std::string installation() const { return za::test::Utf8Path(scratch_.Path()) + "/"; }
  void install(const std::string& name, const std::string& content) {
    fs::create_directories((scratch_.Path() / name).parent_path());
    za::test::WriteFileBytes(scratch_.Path() / name,
                             std::vector<uint8_t>(content.begin(), content.end()));
  }

  za::test::TempDir scratch_;
};

// Unchanged: a regular file of the listed size and SHA-256. Everything
// else is fetched, folders always; each item's bytes reach to the next
// item's header (in file order, whatever the directory's order), the last
// to the directory.
TEST_F(DifferentialPlanning, FetchesWhatTheInstallationDoesNotHold) {
  install("uguale.txt", "uguale");
  install("diverso.txt", "vecchio");  // same size as "diversa", other bytes
  install("corto.txt", "corto");
  const std::vector<ReleaseItem> items = {
      fileItem("uguale.txt", 0, "uguale"),
      fileItem("nuovo.txt", 50000, "nuovo"),
      fileItem("diverso.txt", 100, "diversa"),
      fileItem("corto.txt", 200, "corto ma non troppo"),
      {"cartella/", "cartella/", true, 60000, {"cartella/", 0, Sha256OfText("")}},
  };
  const DifferentialPlan plan = planDifferential(items, 70000, installation());

  EXPECT_EQ(plan.files, 4);
  EXPECT_EQ(plan.changedFiles, 3);
  EXPECT_EQ(plan.changed.count("uguale.txt"), 0u);
  EXPECT_EQ(plan.changed.at("diverso.txt"), Sha256OfText("diversa"));
  EXPECT_EQ(plan.changed.at("cartella/"), "");
  EXPECT_EQ(plan.itemRanges.at("diverso.txt"), (ByteRange{100, 100}));
  EXPECT_EQ(plan.itemRanges.at("corto.txt"), (ByteRange{200, 49800}));
  EXPECT_EQ(plan.itemRanges.at("nuovo.txt"), (ByteRange{50000, 10000}));
  EXPECT_EQ(plan.itemRanges.at("cartella/"), (ByteRange{60000, 10000}));
  // Adjacent ranges are asked for as one.
  EXPECT_EQ(plan.ranges, (std::vector<ByteRange>{{100, 69900}}));
  EXPECT_EQ(plan.bytesToFetch, 69900);
}

// Ranges apart by more than a request's worth are asked for apart; close
// ones as one, the few bytes between them included.
TEST_F(DifferentialPlanning, MergesOnlyNearRanges) {
  const std::vector<ReleaseItem> items = {fileItem("a", 0, "a"), fileItem("b", 1000, "b"),
                                          fileItem("c", 2000, "c"), fileItem("d", 100000, "d"),
                                          fileItem("e", 200000, "e")};
  install("b", "b");
  install("d", "d");
  const DifferentialPlan plan = planDifferential(items, 300000, installation());
  EXPECT_EQ(plan.ranges, (std::vector<ByteRange>{{0, 100000}, {200000, 100000}}));
  EXPECT_EQ(plan.bytesToFetch, 200000);
}

#ifndef _WIN32
// A link where the file should be is no installed file: its target is not
// read, and the item is fetched.
TEST_F(DifferentialPlanning, ALinkIsNotTakenForTheFile) {
  install("fuori/vero.txt", "uguale");
  fs::create_directory_symlink(scratch_.Path() / "fuori", scratch_.Path() / "dentro");
  fs::create_symlink(scratch_.Path() / "fuori/vero.txt", scratch_.Path() / "link.txt");
  const DifferentialPlan plan = planDifferential(
      {fileItem("link.txt", 0, "uguale"), fileItem("dentro/vero.txt", 100, "uguale")}, 200,
      installation());
  EXPECT_EQ(plan.changedFiles, 2);
}
#endif

}  // namespace
}  // namespace tervane
