// The updater's oracle: generated releases, each sound or damaged in one
// way, run through the real unattended updater against the real servers.
// Whatever the archive, the installation afterwards is byte for byte the old
// release or byte for byte the new one, the exit status says which, and
// "Aggiornamento effettuato" is said only of the new one.
//
// TERVANE_RELEASE_ORACLE_CASES sets how many releases are tried (default
// 35), TERVANE_RELEASE_ORACLE_SEED the generator's seed (default fixed), so
// that a failing case can be run again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <map>
#include <string>

#include "tests/updater/e2e/generated_release.h"
#include "tests/updater/e2e/unattended_fixture.h"
#include "updater/common/texts.h"
#include "updater/record/installed_release.h"

namespace tervane::test {
namespace {

namespace fs = std::filesystem;

constexpr int kDefaultCases = 35;
constexpr unsigned kDefaultSeed = 20261213;

unsigned FromEnvironment(const char* name, unsigned fallback) {
  const char* value = std::getenv(name);
  return value && *value ? static_cast<unsigned>(std::strtoul(value, nullptr, 10)) : fallback;
}

// A folder as the oracle compares it: each file's contents, and each
// folder (a name ending in "/"), without what the run itself adds (the
// download folder, Tervane's record of its starts, the installed-release
// record).
using Tree = std::map<std::string, std::string>;

Tree TreeOf(const fs::path& root) {
  Tree tree;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::end(it); ++it) {
    const std::string name = fs::relative(it->path(), root).generic_string();
    if (name == "download" || name == "avvii.log" || name == kInstalledReleaseFile) {
      it.disable_recursion_pending();
      continue;
    }
    if (it->is_symlink())
      tree[name] = "<link>";
    else if (it->is_directory())
      tree[name + "/"] = "";
    else if (it->is_regular_file())
      tree[name] = ReadFileText(it->path());
    else
      tree[name] = "<special>";
  }
  return tree;
}

// The tree a sound release leaves: the old one with the release's files
// in place and its folders made.
Tree TreeAfter(const Tree& old, const GeneratedRelease& release) {
  Tree tree = old;
  const auto addFolders = [&](const std::string& name) {
    for (size_t slash = name.find('/'); slash != std::string::npos;
         slash = name.find('/', slash + 1))
      tree[name.substr(0, slash + 1)] = "";
  };
  for (const auto& [name, contents] : release.files) {
    tree[name] = contents;
    addFolders(name);
  }
  for (const std::string& folder : release.folders) {
    tree[folder + "/"] = "";
    addFolders(folder);
  }
  return tree;
}

// The first name where two trees differ, for the failure message.
std::string FirstDifference(const Tree& a, const Tree& b) {
  for (const auto& [name, contents] : a) {
    const auto other = b.find(name);
    if (other == b.end()) return name + " only in the first";
    if (other->second != contents) return name + " differs";
  }
  for (const auto& [name, contents] : b)
    if (a.count(name) == 0) return name + " only in the second";
  return "none";
}

// The table: one row a mutation. Beyond the property, a sound release,
// stub or not, is installed, and a spoiled one never is.
const Mutation kMutations[] = {Mutation::None,          Mutation::FlippedByte,     Mutation::Cut,
                               Mutation::FolderBit,     Mutation::HighVersionFlip, Mutation::Stub,
                               Mutation::UnadjustedStub};

class ReleaseOracle : public Unattended {
 protected:
  // The installed release before each run: Tervane and two files that a
  // release may replace.
  void installOldRelease() {
    fs::remove_all(installation);
    writeStandIn(installation / "tervane.exe", "1.0.0.0");
    writeFile(installation / "doc" / "leggimi.txt", "vecchio\n");
    writeFile(installation / "dati" / "base.bin", std::string(3000, '\x7f'));
  }
};

TEST_F(ReleaseOracle, EveryRunEndsAllOldOrAllNew) {
  database->addRelease("1.0.1");
  const unsigned cases = FromEnvironment("TERVANE_RELEASE_ORACLE_CASES", kDefaultCases);
  const unsigned seed = FromEnvironment("TERVANE_RELEASE_ORACLE_SEED", kDefaultSeed);
  std::mt19937 random(seed);
  const std::vector<std::string> replaceable = {"doc/leggimi.txt", "dati/base.bin"};
  for (unsigned i = 0; i < cases; ++i) {
    const Mutation mutation = kMutations[i % std::size(kMutations)];
    const GeneratedRelease release = GenerateRelease(random, mutation, replaceable);
    SCOPED_TRACE("seed " + std::to_string(seed) + ", case " + std::to_string(i) + ", " +
                 MutationName(mutation) + ":\n" + release.description);
    installOldRelease();
    const Tree old = TreeOf(installation);
    const Tree updated = TreeAfter(old, release);
    writeFile(archive(), std::string(release.archive.begin(), release.archive.end()));

    const int status = run();
    const Tree now = TreeOf(installation);
    const bool isOld = now == old, isNew = now == updated;
    EXPECT_TRUE(isOld || isNew) << "against the old release: " << FirstDifference(now, old)
                                << "; against the new: " << FirstDifference(now, updated) << "\n"
                                << out << err;
    EXPECT_EQ(status == 0, isNew) << "exit status " << status << "\n" << out << err;
    EXPECT_EQ(out.find(texts::kEffettuato) != std::string::npos, isNew) << out;
    EXPECT_EQ(fs::exists(installation / kInstalledReleaseFile), isNew);
    const bool sound = mutation == Mutation::None || mutation == Mutation::Stub ||
                       mutation == Mutation::UnadjustedStub;
    if (sound) {
      EXPECT_TRUE(isNew) << "a sound release was refused\n" << out << err;
    }
    if (release.spoiled) {
      EXPECT_TRUE(isOld) << "a spoiled release was installed\n" << out << err;
    }
  }
}

}  // namespace
}  // namespace tervane::test
