#include "tools/zipread/item_commands.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "archive/archiver.h"
#include "archive/crypto/crypto_backend.h"
#include "archive/format/dir_manager.h"
#include "archive/format/item_overlap.h"
#include "archive/os/unicode.h"
#include "tools/zipread/archive_opening.h"
#include "tools/zipread/command_archive.h"
#include "tools/zipread/command_options.h"
#include "tools/zipread/console.h"
#include "tools/zipread/display_name.h"
#include "tools/zipread/file_system.h"
#include "tools/zipread/item_selection.h"
#include "tools/zipread/progress_bar.h"
#include "tools/zipread/refused_paths.h"
#include "tools/zipread/terminal_prompt.h"
#include "tools/zipread/usage.h"

namespace zipread {
namespace {

bool Interactive() { return StandardInputIsInteractive() && StandardErrorIsInteractive(); }

// The first line of the password file, without its line end. Nothing after
// the first line end is read, so a pipe or a device gives up only that line;
// a line longer than a password may be is refused, not read to its end.
bool ReadPassword(const std::string& path, std::string& password) {
  std::FILE* file = OpenToRead(path);
  if (file == nullptr) {
    std::fprintf(stderr, "zipread: %s: cannot read the password file: %s\n", path.c_str(),
                 std::strerror(errno));
    return false;
  }
  // No read ahead beyond the line: the next byte is taken only when wanted.
  std::setvbuf(file, nullptr, _IONBF, 0);
  password.clear();
  bool tooLong = false;
  for (int c; (c = std::fgetc(file)) != EOF && c != '\n';) {
    // Room for one more byte: the "\r" of a "\r\n" line end.
    if (password.size() > kLongestPassword) {
      tooLong = true;
      break;
    }
    password += static_cast<char>(c);
  }
  const bool readError = std::ferror(file) != 0;
  const int error = errno;
  std::fclose(file);
  if (!tooLong && !password.empty() && password.back() == '\r') password.pop_back();
  if (password.size() > kLongestPassword) tooLong = true;
  if (tooLong || readError) {
    za::SecureWipe(password.data(), password.size());
    password.clear();
    if (tooLong)
      std::fprintf(stderr, "zipread: %s: the password file's first line is longer than %u bytes\n",
                   path.c_str(), static_cast<unsigned>(kLongestPassword));
    else
      std::fprintf(stderr, "zipread: %s: cannot read the password file: %s\n", path.c_str(),
                   std::strerror(error));
    return false;
  }
  return true;
}

// Opens the archive for reading only; false (with the reason on stderr) when
// it cannot be opened.
bool OpenForReading(za::TZipArchive& archive, const std::string& path,
                    const std::string& passwordFile) {
  if (!passwordFile.empty()) {
    std::string password;
    if (!ReadPassword(passwordFile, password)) return false;
    archive.SetPassword(password);
  }
  if (!OpenReadOnly(archive, path)) return false;
  // Items that share bytes expand one range many times over: such an
  // archive is built to hurt, or broken, and is not read.
  if (const auto overlap =
          za::FindOverlappingItems(archive.DirManager->Items(), *archive.ArchiveStream)) {
    const za::TZADirArray& items = archive.DirManager->Items();
    std::fprintf(stderr, "zipread: %s: the items %s and %s share bytes of the archive\n",
                 path.c_str(), DisplayName(items.ItemAt(overlap->first).Name).c_str(),
                 DisplayName(items.ItemAt(overlap->second).Name).c_str());
    archive.Close();
    return false;
  }
  return true;
}

}  // namespace

int TestCommand(int argc, char** argv) {
  CommandOptions options;
  if (const std::string problem = options.Parse(argc, argv, false); !problem.empty())
    return UsageError("test", problem);
  if (options.help) return Help("test");
  TerminalPrompt prompt;
  CommandArchive::Settings settings;
  settings.archivePath = options.archive;
  settings.passwordGiven = !options.passwordFile.empty();
  settings.quiet = options.quiet;
  CommandArchive archive(settings, prompt);
  archive.SetPrompt(&prompt);
  if (!OpenForReading(archive, options.archive, options.passwordFile)) return kExitNotOpened;
  int unmatched = 0;
  bool stopped = false;
  try {
    unmatched = SelectItems(archive, options.masks, options.attributes, options.exclude);
    archive.ProcessSelectedItems(za::poTest);
  } catch (const std::exception& e) {
    std::fflush(stdout);
    archive.ReportStop(e);
    stopped = true;
  }
  std::printf("%d %s tested, %d with errors\n", archive.Tested(),
              archive.Tested() == 1 ? "item" : "items", archive.Problems());
  const bool damaged = DirectoryRebuilt(archive);
  archive.Close();
  if (stopped || archive.Problems() != 0 || damaged) return kExitItemsFailed;
  return unmatched != 0 ? kExitNothingMatched : kExitSuccess;
}

int ExtractCommand(int argc, char** argv) {
  CommandOptions options;
  if (const std::string problem = options.Parse(argc, argv, true); !problem.empty())
    return UsageError("extract", problem);
  if (options.help) return Help("extract");
  const bool interactive = Interactive();
  TerminalPrompt prompt;
  CommandArchive::Settings settings;
  settings.archivePath = options.archive;
  settings.passwordGiven = !options.passwordFile.empty();
  settings.interactive = interactive;
  settings.overwrite = options.overwrite;
  settings.outputFolder = options.folder;
  CommandArchive archive(settings, prompt);
  archive.SetPrompt(&prompt);
  if (!OpenForReading(archive, options.archive, options.passwordFile)) return kExitNotOpened;
  // A folder that cannot be made stops the run before its first item.
  if (const std::string obstacle = OutputFolderObstacle(options.folder); !obstacle.empty()) {
    std::fprintf(stderr, "zipread: %s: %s\n", options.folder.c_str(), obstacle.c_str());
    archive.Close();
    return kExitItemsFailed;
  }
  archive.BaseDir = za::Utf16FromUtf8(options.folder);
  archive.Options.CreateDirs = options.createDirs;
  archive.ExtractCorruptedFiles = options.keepCorrupted;
  // Nobody can answer the overwrite question: keep existing files.
  archive.Options.OverwriteMode =
      options.overwrite == za::omPrompt && !interactive ? za::omNever : options.overwrite;
  ProgressBar bar(stderr);
  if (interactive) {
    archive.SetProgressBar(&bar);
    prompt.SetProgressBar(&bar);
    archive.OnOverallProgress = [&bar](za::TComponent*, double progress, za::TZAProcessOperation,
                                       za::TZAProgressPhase phase,
                                       bool&) { bar.Show(progress, phase == za::ppEnd); };
  }
  int unmatched = 0;
  try {
    unmatched = SelectItems(archive, options.masks, options.attributes, options.exclude);
    archive.ProcessSelectedItems(za::poExtract);
  } catch (const std::exception& e) {
    archive.ReportStop(e);
    return kExitItemsFailed;
  }
  const bool damaged = DirectoryRebuilt(archive);
  archive.Close();
  const bool allWritten = archive.Problems() == 0 && !archive.OperationCancelled() &&
                          archive.WrittenCount() == archive.SelectedCount() && !damaged;
  if (!allWritten) return kExitItemsFailed;
  return unmatched != 0 ? kExitNothingMatched : kExitSuccess;
}

}  // namespace zipread
