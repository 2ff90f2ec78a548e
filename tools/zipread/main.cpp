// zipread: the command-line front end of the archive reader.
#include <cstdio>
#include <cstring>
#include <string>

#include "archive/archiver.h"
#include "archive/errors.h"
#include "archive/os/files.h"
#include "archive/os/unicode.h"
#include "tools/zipread/item_commands.h"
#include "tools/zipread/list_command.h"
#include "tools/zipread/terminal_prompt.h"

namespace {

// Exit statuses.
constexpr int kExitOpened = 0;
constexpr int kExitNotOpened = 2;
constexpr int kExitUsage = 64;

int Usage() {
  std::fprintf(stderr,
               "usage: zipread list [--json] ARCHIVE\n"
               "       zipread test ARCHIVE [options]\n"
               "       zipread extract ARCHIVE [-d DIR] [options]\n");
  return kExitUsage;
}

int List(const std::string& path, bool json) {
  const std::u16string fileName = za::Utf16FromUtf8(path);
  // Opening a missing file would create an empty archive in its place.
  if (!za::FileExists(fileName)) {
    std::fprintf(stderr, "zipread: %s: no such archive file\n", path.c_str());
    return kExitNotOpened;
  }
  zipread::TerminalPrompt prompt;
  za::TZipArchive archive;
  archive.SetPrompt(&prompt);
  archive.FileName = fileName;
  try {
    // Listing never writes: the archive is opened for reading only.
    archive.OpenWithMode(za::fmOpenReadDenyNone);
  } catch (const za::Exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return kExitNotOpened;
  }
  // One buffered output for the whole listing, also on a terminal.
  std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
  zipread::ListArchive(archive, json, stdout);
  archive.Close();
  return kExitOpened;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string command = argv[1];
  if (command == "list") {
    bool json = false;
    std::string archive;
    for (int i = 2; i < argc; ++i) {
      if (std::strcmp(argv[i], "--json") == 0 && !json) {
        json = true;
      } else if (archive.empty() && argv[i][0] != '\0' &&
                 (argv[i][0] != '-' || std::strcmp(argv[i], "-") == 0)) {
        archive = argv[i];
      } else {
        return Usage();
      }
    }
    if (archive.empty()) return Usage();
    return List(archive, json);
  }
  if (command == "test") return zipread::TestCommand(argc - 2, argv + 2);
  if (command == "extract") return zipread::ExtractCommand(argc - 2, argv + 2);
  return Usage();
}
