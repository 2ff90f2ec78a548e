/*
 * Prints zipread's help texts. UsageOf picks the usage lines of list, test or extract, or all of
 * them for any other command name. UsageError writes the problem and those lines to stderr and
 * returns kExitUsage, while Help writes them with the options text to stdout. Version creates an
 * archive object only to print the reader's version.
 */
#include "tools/zipread/usage.h"

#include <cstdio>

#include "archive/archiver.h"
#include "archive/os/unicode.h"
#include "tools/zipread/command_options.h"

namespace zipread {
namespace {

constexpr char kListUsage[] = "usage: zipread list [--json] ARCHIVE\n";
constexpr char kTestUsage[] =
    "usage: zipread test ARCHIVE [NAME...] [-q] [--mask M] [--attributes N] [--exclude M] "
    "[--password-file F]\n";
constexpr char kExtractUsage[] =
    "usage: zipread extract ARCHIVE [NAME...] [-d DIR] [--mask M] [--attributes N] "
    "[--exclude M] [--password-file F]\n"
    "         [--overwrite always|never|prompt|if-newer|if-older] "
    "[--no-create-dirs] [--keep-corrupted]\n";
constexpr char kAllUsage[] =
    "usage: zipread list [--json] ARCHIVE\n"
    "       zipread test ARCHIVE [NAME...] [options]\n"
    "       zipread extract ARCHIVE [NAME...] [-d DIR] [options]\n"
    "       zipread --help | --version\n";

// Help appends this same text after the usage of any command, so it covers the options of every
// command.
constexpr char kOptions[] =
    "\n"
    "  NAME                 the items whose names match NAME, as --mask does\n"
    "  --json               list as one JSON object\n"
    "  -q, --quiet          test: show only failures and the closing count\n"
    "  --mask M             the items whose names match M (default *.*); may be repeated\n"
    "  --attributes N       the attribute set, decimal or 0x hexadecimal (default 10431)\n"
    "  --exclude M          leave out the items whose names match M\n"
    "  --password-file F    the password is the first line of F\n"
    "  -d DIR               extract below DIR (default: the current folder)\n"
    "  --overwrite MODE     an existing file: prompt (the default: asked on the terminal,\n"
    "                       else kept), always replaced, never, if-newer or if-older\n"
    "                       than the item\n"
    "  --no-create-dirs     extract every item into DIR itself\n"
    "  --keep-corrupted     keep an item whose data fails its checks\n"
    "\n"
    "Exit status: 0 all done, 1 an item failed or was not written, 2 the archive\n"
    "could not be opened, 11 a name or mask matched no item, 64 usage error.\n";

// An unknown command, the empty one included, gets the usage lines of all commands.
const char* UsageOf(const std::string& command) {
  if (command == "list") return kListUsage;
  if (command == "test") return kTestUsage;
  if (command == "extract") return kExtractUsage;
  return kAllUsage;
}

}  // namespace

// The problem line comes first, then the usage of the command named.
int UsageError(const std::string& command, const std::string& problem) {
  std::fprintf(stderr, "zipread: %s\n", problem.c_str());
  std::fputs(UsageOf(command), stderr);
  return kExitUsage;
}

int Help(const std::string& command) {
  std::fputs(UsageOf(command), stdout);
  std::fputs(kOptions, stdout);
  return kExitSuccess;
}

int Version() {
  // zipread has no version of its own: it is the reader's front end.
  const za::TZipArchive archive;
  // The reader gives its version as UTF-16; it is converted to UTF-8 for printf, and trailing
  // spaces are dropped so the closing parenthesis follows it directly.
  std::string version = za::Utf8FromUtf16(archive.CurrentVersion());
  while (!version.empty() && version.back() == ' ') version.pop_back();
  std::printf("zipread (archive reader %s)\n", version.c_str());
  return kExitSuccess;
}

}  // namespace zipread
