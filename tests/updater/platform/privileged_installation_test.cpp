// An installation folder that an ordinary user (`nobody`) may write, with
// the updater run by root: what the user planted in the download folder is
// set aside and never followed, a journal the updater did not write is
// never followed, and folders that others may change are named. Nothing
// outside the download folder changes.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <string>

#include "tests/updater/e2e/installation_folder.h"
#include "updater/common/texts.h"
#include "updater/platform/download_folder.h"
#include "updater/platform/folder_safety.h"
#include "updater/record/verified_release.h"
#include "updater/swap/interrupted_swap.h"
#include "updater/swap/swap_journal.h"
#include "updater/swap/swap_layout.h"

namespace tervane::test {
namespace {

namespace fs = std::filesystem;

class PrivilegedInstallation : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef _WIN32
    GTEST_SKIP() << "owners and modes are those of POSIX systems";
#else
    writeFile(installation_ / "tervane.exe", "installato");
    writeFile(installation_ / "sub" / "keep.dat", "di root");
    writeFile(outside_ / "dati.txt", "fuori");
#endif
  }

#ifndef _WIN32
  // The user the attacks are made as; skips when the test is not root.
  bool asNobody() {
    if (::geteuid() != 0) return false;
    const passwd* account = ::getpwnam("nobody");
    if (account == nullptr) return false;
    nobody_ = account->pw_uid;
    return true;
  }
  void giveToNobody(const fs::path& path) {
    ASSERT_EQ(::lchown(path.c_str(), nobody_, nobody_), 0) << path;
  }
  mode_t modeOf(const fs::path& path) {
    struct stat s;
    return ::lstat(path.c_str(), &s) == 0 ? s.st_mode & 07777 : 0;
  }
  uid_t ownerOf(const fs::path& path) {
    struct stat s;
    return ::lstat(path.c_str(), &s) == 0 ? s.st_uid : 0;
  }
  uid_t nobody_ = 65534;
#endif

  // The installation apart from its download folder, and what lies outside.
  FolderState stateOutsideDownload() const {
    FolderState state = stateOf(installation_, {"download"});
    for (const auto& [name, file] : stateOf(outside_)) state["fuori/" + name] = file;
    return state;
  }

  za::test::TempDir scratch_;
  const fs::path installation_ = scratch_.Path() / "tervane";
  const fs::path outside_ = scratch_.Path() / "fuori";
  const std::string folder_ = installation_.string() + "/";
};

#ifndef _WIN32

// Every form of a download folder that is not the updater's own is moved,
// unopened, into a new folder of the running user's with access for it
// alone; one of the user's own that nobody else could write is kept.
TEST_F(PrivilegedInstallation, ADownloadFolderNotOfTheUpdatersOwnIsSetAside) {
  struct Case {
    const char* name;
    void (*make)(const fs::path& download, const fs::path& outside);
    bool setAside;
  };
  const Case cases[] = {
      {"missing", [](const fs::path&, const fs::path&) {}, false},
      {"own, readable by others",
       [](const fs::path& d, const fs::path&) {
         fs::create_directory(d), ::chmod(d.c_str(), 0755);
       },
       false},
      {"writable by others",
       [](const fs::path& d, const fs::path&) {
         fs::create_directory(d), ::chmod(d.c_str(), 0777);
         writeFile(d / "aggiornamento.journal", "piantato");
       },
       true},
      {"a link to a folder outside",
       [](const fs::path& d, const fs::path& outside) { fs::create_directory_symlink(outside, d); },
       true},
      {"a file", [](const fs::path& d, const fs::path&) { writeFile(d, "file"); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path download = installation_ / "download";
    fs::remove_all(download);
    c.make(download, outside_);
    const FolderState before = stateOutsideDownload();
    bool setAside = false;
    const auto prepared = DownloadFolder::prepare(folder_, setAside);
    ASSERT_TRUE(prepared) << prepared.reason();
    const auto& opened = prepared.value();
    EXPECT_EQ(setAside, c.setAside);
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(download)));
    EXPECT_EQ(modeOf(download), 0700u);
    EXPECT_EQ(ownerOf(download), ::geteuid());
    EXPECT_EQ(fs::exists(fs::symlink_status(download / "scartata-1")), c.setAside);
    EXPECT_EQ(stateOutsideDownload(), before);
    // What is done through the opened folder lands in the folder made.
    writeFile(opened->path() + "/prova", "x");
    EXPECT_EQ(ReadFileText(download / "prova"), "x");
  }
}

// What the other user would do to the download folder root made: plant a
// journal, exchange the staging folder for one of theirs, read the log.
// Each is refused by the folder's owner and mode alone.
TEST_F(PrivilegedInstallation, AnotherUserCanNeitherWriteNorReadTheDownloadFolder) {
  if (!asNobody()) GTEST_SKIP() << "needs root and the user nobody";
  ::chmod(scratch_.Path().c_str(), 0755);
  ::chmod(installation_.c_str(), 0777);
  bool setAside = false;
  const auto prepared = DownloadFolder::prepare(folder_, setAside);
  ASSERT_TRUE(prepared) << prepared.reason();
  const auto& opened = prepared.value();
  fs::create_directory(installation_ / kStagingFolder);
  writeFile(installation_ / "download" / "TervaneUpdater.log", "riga\n");
  const fs::path download = installation_ / "download";
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int refused = 0;
    if (::setgid(nobody_) != 0 || ::setuid(nobody_) != 0) ::_exit(100);
    // The installation folder itself is the user's to write.
    if (::mkdir((installation_ / "di-nobody").c_str(), 0755) != 0) ::_exit(101);
    refused += ::mkdir((download / "mia").c_str(), 0777) != 0;
    refused += ::rename((download / "staging").c_str(), (installation_ / "presa").c_str()) != 0;
    refused += ::open((download / "aggiornamento.journal").c_str(), O_WRONLY | O_CREAT, 0666) < 0;
    refused += ::open((download / "TervaneUpdater.log").c_str(), O_RDONLY) < 0;
    ::_exit(refused);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 4);
  ::chmod(installation_.c_str(), 0755);
  ::chmod(scratch_.Path().c_str(), 0700);
}

// A download folder of another user, with a journal naming a root file as
// one the swap put in place: the journal is reported, never followed.
TEST_F(PrivilegedInstallation, AJournalInAnotherUsersDownloadFolderIsNotFollowed) {
  if (!asNobody()) GTEST_SKIP() << "needs root and the user nobody";
  const fs::path download = installation_ / "download";
  writeFile(installation_ / kSwapJournalFile,
            "TervaneUpdater swap 1\nrelease 9.9\nstaging download/staging\nfile sub/keep.dat -\n"
            "end\n");
  ::chmod(download.c_str(), 0700);
  giveToNobody(download);
  giveToNobody(installation_ / kSwapJournalFile);
  const FolderState before = stateOf(scratch_.Path());
  const Result<Recovery> recovery = finishInterruptedSwap(folder_);
  ASSERT_FALSE(recovery);
  EXPECT_NE(recovery.reason().find(texts::kJournalNotTrusted), std::string::npos)
      << recovery.reason();
  EXPECT_EQ(stateOf(scratch_.Path()), before);
}

// In the updater's own download folder, a journal of another user's is set
// aside: the swap it names is neither finished nor undone.
TEST_F(PrivilegedInstallation, AJournalOfAnotherUserIsSetAsideAndNothingRemoved) {
  if (!asNobody()) GTEST_SKIP() << "needs root and the user nobody";
  for (const bool committed : {false, true}) {
    SCOPED_TRACE(committed ? "committed" : "not committed");
    writeFile(installation_ / "sub" / ".keep.dat.tervane-old", "copia di root");
    fs::create_directories(installation_ / "download");
    ::chmod((installation_ / "download").c_str(), 0700);
    const fs::path journal = installation_ / kSwapJournalFile;
    writeFile(journal,
              std::string("TervaneUpdater swap 1\nrelease 9.9\nstaging download/staging\n") +
                  "file sub/keep.dat sub/.keep.dat.tervane-old\nend\n" +
                  (committed ? "commit\n" : ""));
    giveToNobody(journal);
    const FolderState before = stateOutsideDownload();
    const Result<Recovery> recovery = finishInterruptedSwap(folder_);
    ASSERT_FALSE(recovery);
    EXPECT_NE(recovery.reason().find(texts::kJournalSetAside), std::string::npos)
        << recovery.reason();
    EXPECT_EQ(stateOutsideDownload(), before);
    EXPECT_FALSE(fs::exists(journal));
    EXPECT_FALSE(swapPending((installation_ / "download").string()));
    fs::remove_all(installation_ / "download");
  }
}

// A journal of the updater's own whose folders were replaced by links to
// elsewhere: each folder on the way is opened without following a link,
// so nothing outside is renamed or removed, whichever step the journal is at.
TEST_F(PrivilegedInstallation, AJournalIsFollowedThroughFoldersNeverThroughLinks) {
  for (const bool committed : {false, true}) {
    SCOPED_TRACE(committed ? "committed" : "not committed");
    fs::remove_all(installation_ / "sub");
    fs::remove_all(installation_ / "download");
    writeFile(outside_ / ".keep.dat.tervane-old", "fuori");
    writeFile(outside_ / "keep.dat", "fuori");
    fs::create_directory_symlink(outside_, installation_ / "sub");
    writeFile(installation_ / kSwapJournalFile,
              std::string("TervaneUpdater swap 1\nrelease 9.9\nstaging download/staging\n") +
                  "file sub/keep.dat sub/.keep.dat.tervane-old\nfile sub/nuovo.dat -\nend\n" +
                  (committed ? "commit\n" : ""));
    writeFile(outside_ / "nuovo.dat", "fuori");
    ::chmod((installation_ / "download").c_str(), 0700);
    const FolderState before = stateOf(outside_);
    static_cast<void>(finishInterruptedSwap(folder_));
    EXPECT_EQ(stateOf(outside_), before);
  }
}

TEST_F(PrivilegedInstallation, FoldersOthersMayChangeAreNamed) {
  if (!asNobody()) GTEST_SKIP() << "needs root and the user nobody";
  const fs::path top = scratch_.Path();
  struct Case {
    const char* name;
    fs::path changed;  // whose mode or owner is changed
    mode_t mode;
    bool toNobody;
    fs::path named;  // the folder the problem names; empty: none
  };
  const Case cases[] = {
      {"safe", installation_, 0755, false, {}},
      {"installation writable by others", installation_, 0777, false, installation_},
      {"installation writable by its group", installation_, 0775, false, installation_},
      {"installation of another user", installation_, 0755, true, installation_},
      {"a folder above writable by others", top, 0777, false, top},
      {"a sticky folder above, as /tmp", top, 01777, false, {}},
      {"a sticky installation", installation_, 01777, false, installation_},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ::chmod(installation_.c_str(), 0755);
    ::chmod(top.c_str(), 0700);
    ASSERT_EQ(::lchown(installation_.c_str(), 0, 0), 0);
    ::chmod(c.changed.c_str(), c.mode);
    if (c.toNobody) giveToNobody(c.changed);
    const Status safety = folderWritableByOthers(folder_);
    const std::string problem = safety ? std::string() : safety.reason();
    if (c.named.empty()) {
      EXPECT_EQ(problem, "");
    } else {
      EXPECT_EQ(problem.rfind(c.named.string() + " ", 0), 0u) << problem;
    }
  }
  ::chmod(top.c_str(), 0700);
  ASSERT_EQ(::lchown(installation_.c_str(), 0, 0), 0);
  writeFile(installation_ / "TervaneUpdater.ini", "[install]\nallow_writable_by_others = yes\n");
  EXPECT_TRUE(fileWritableByOthers((installation_ / "TervaneUpdater.ini").string()));
  giveToNobody(installation_ / "TervaneUpdater.ini");
  EXPECT_FALSE(fileWritableByOthers((installation_ / "TervaneUpdater.ini").string()));
  EXPECT_TRUE(fileWritableByOthers((installation_ / "manca.ini").string()));
}

#endif

TEST(VerifiedRelease, TheRecordKeepsTheNewestRelease) {
  za::test::TempDir scratch;
  const std::string record = (scratch.Path() / "config" / "release-verificata").string();
  EXPECT_EQ(readVerifiedRelease(record).value(), "");
  for (const char* release : {"1.0.2", "1.0.10", "1.0.3", "1.0.1"})
    ASSERT_TRUE(recordVerifiedRelease(record, release));
  EXPECT_EQ(readVerifiedRelease(record).value(), "1.0.3");
  EXPECT_EQ(readVerifiedRelease("").value(), "");
}

}  // namespace
}  // namespace tervane::test
