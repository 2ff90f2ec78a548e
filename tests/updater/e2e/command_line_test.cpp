// The program's own options, run as a new user would: no display, no
// settings file, no database.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/temp_dir.h"
#include "tests/updater/e2e/child_process.h"
#include "tests/updater/e2e/installation_folder.h"

namespace tervane::test {
namespace {

namespace fs = std::filesystem;

struct OptionCase {
  std::vector<std::string> arguments;
  int status;
  const char* out;  // a part of standard output
  const char* err;  // a part of standard error
};

class CommandLineOption : public ::testing::TestWithParam<OptionCase> {};

TEST_P(CommandLineOption, AnswersWithoutDisplayOrSettings) {
  const OptionCase& want = GetParam();
  za::test::TempDir scratch;
  const fs::path out = scratch.Path() / "out.txt", err = scratch.Path() / "err.txt";
  // A settings file that does not exist: reading it would be an error.
  std::vector<std::string> command = {
      "env",
      "-u",
      "DISPLAY",
      "-u",
      "WAYLAND_DISPLAY",
      "-u",
      "QT_QPA_PLATFORM",
      "TERVANE_UPDATER_INI=" + (scratch.Path() / "missing.ini").string(),
      TERVANE_UPDATER_PATH};
  command.insert(command.end(), want.arguments.begin(), want.arguments.end());
  ChildProcess updater("env", command, {}, out.string(), err.string());
  EXPECT_EQ(updater.wait(), want.status);
  EXPECT_NE(ReadFileText(out).find(want.out), std::string::npos) << ReadFileText(out);
  EXPECT_NE(ReadFileText(err).find(want.err), std::string::npos) << ReadFileText(err);
}

INSTANTIATE_TEST_SUITE_P(
    Updater, CommandLineOption,
    ::testing::Values(
        OptionCase{{"--help"}, 0, "Uso: TervaneUpdater [--unattended | --help | --version]", ""},
        OptionCase{{"--unattended", "--help"}, 0, "--unattended  senza finestra", ""},
        OptionCase{{"--version"}, 0, "TervaneUpdater ", ""},
        OptionCase{{"--unattendet"}, 64, "", "opzione sconosciuta: --unattendet\n\nUso:"},
        OptionCase{{"--help", "extra"}, 64, "", "opzione sconosciuta: extra"},
        // Qt's own options are Qt's, in either spelling.
        OptionCase{{"-platform", "offscreen", "--version"}, 0, "TervaneUpdater ", ""},
        OptionCase{{"--style=fusion", "-reverse", "--help"}, 0, "Uso: TervaneUpdater", ""},
        // The window without a display: said in Italian, with the way
        // that needs none, and an exit of its own in place of Qt's abort.
        OptionCase{{}, 69, "", "nessun display disponibile"},
        OptionCase{{"-display", ":97"}, 69, "", "TervaneUpdater --unattended"}));

}  // namespace
}  // namespace tervane::test
