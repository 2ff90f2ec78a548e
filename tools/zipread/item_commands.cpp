#include "tools/zipread/item_commands.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "archive/archiver.h"
#include "archive/dir_manager.h"
#include "archive/errors.h"
#include "archive/item_overlap.h"
#include "archive/os/files.h"
#include "archive/os/unicode.h"
#include "tools/zipread/command_options.h"
#include "tools/zipread/display_name.h"
#include "tools/zipread/progress_bar.h"
#include "tools/zipread/terminal_prompt.h"

namespace zipread {
namespace {

bool Interactive() { return ::isatty(STDIN_FILENO) && ::isatty(STDERR_FILENO); }

// The archive component of a command: counts failed items and, when nobody
// can answer, takes Ignore for every failure instead of asking.
class CommandArchive : public za::TZipArchive {
 public:
  explicit CommandArchive(bool askOnFailure) : askOnFailure_(askOnFailure) {}

  int failures = 0;

  void DoProcessFileFailure(const std::u16string& FileName, za::TZAProcessOperation Operation,
                            int32_t NativeError, int32_t ErrorCode,
                            const std::u16string& ErrorMessage, za::TZAAction& Action) override {
    ++failures;
    if (Operation == za::poTest) {
      std::printf("FAILED %s: %s\n", DisplayName(FileName).c_str(),
                  za::Utf8FromUtf16(ErrorMessage).c_str());
      Action = za::fxaIgnore;
      return;
    }
    if (askOnFailure_) {
      za::TZABaseArchiver::DoProcessFileFailure(FileName, Operation, NativeError, ErrorCode,
                                                ErrorMessage, Action);
      if (Action == za::fxaRetry) --failures;  // counted again if it fails again
      return;
    }
    std::fprintf(stderr, "zipread: %s: %s\n", DisplayName(FileName).c_str(),
                 za::Utf8FromUtf16(ErrorMessage).c_str());
    Action = za::fxaIgnore;
  }

 private:
  bool askOnFailure_;
};

// The first line of the password file, without its line end.
bool ReadPassword(const std::string& path, std::string& password) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    std::fprintf(stderr, "zipread: %s: cannot read the password file\n", path.c_str());
    return false;
  }
  password.clear();
  for (int c; (c = std::fgetc(file)) != EOF && c != '\n';) password += static_cast<char>(c);
  if (!password.empty() && password.back() == '\r') password.pop_back();
  std::fclose(file);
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
  archive.FileName = za::Utf16FromUtf8(path);
  // Opening a missing file would create an empty archive in its place.
  if (!za::FileExists(archive.FileName)) {
    std::fprintf(stderr, "zipread: %s: no such archive file\n", path.c_str());
    return false;
  }
  try {
    archive.OpenWithMode(za::fmOpenReadDenyNone);
  } catch (const za::Exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return false;
  }
  // Items that share bytes expand one range many times over: such an
  // archive is built to hurt, or broken, and is not read.
  if (const auto overlap = za::FindOverlappingItems(archive.DirManager->Items())) {
    const za::TZADirArray& items = archive.DirManager->Items();
    std::fprintf(stderr, "zipread: %s: the items %s and %s share bytes of the archive\n",
                 path.c_str(), DisplayName(items.ItemAt(overlap->first).Name).c_str(),
                 DisplayName(items.ItemAt(overlap->second).Name).c_str());
    archive.Close();
    return false;
  }
  return true;
}

int Usage(const char* command) {
  if (std::string(command) == "test") {
    std::fprintf(stderr,
                 "usage: zipread test ARCHIVE [--mask M] [--attributes N] [--exclude M] "
                 "[--password-file F]\n");
  } else {
    std::fprintf(stderr,
                 "usage: zipread extract ARCHIVE [-d DIR] [--mask M] [--attributes N] "
                 "[--exclude M] [--password-file F]\n"
                 "         [--overwrite always|never|prompt|if-newer|if-older] "
                 "[--no-create-dirs] [--keep-corrupted]\n");
  }
  return kExitUsage;
}

}  // namespace

int TestCommand(int argc, char** argv) {
  CommandOptions options;
  if (!options.Parse(argc, argv, false)) return Usage("test");
  TerminalPrompt prompt;
  CommandArchive archive(false);
  archive.SetPrompt(&prompt);
  if (!OpenForReading(archive, options.archive, options.passwordFile)) return kExitNotOpened;
  archive.OnFileProgress = [&archive](za::TComponent*, const std::u16string& name, double,
                                      za::TZAProcessOperation, za::TZAProgressPhase phase, bool&) {
    if (phase != za::ppEnd) return;
    if (archive.ItemSkipped) {
      ++archive.failures;
      std::printf("FAILED %s: skipped at the password request\n", DisplayName(name).c_str());
    } else {
      std::printf("OK %s\n", DisplayName(name).c_str());
    }
  };
  try {
    archive.SelectByMask(options.mask, options.attributes, options.exclude);
    archive.ProcessSelectedItems(za::poTest);
  } catch (const za::Exception& e) {
    std::fprintf(stderr, "zipread: %s\n", e.what());
    return kExitItemsFailed;
  }
  archive.Close();
  return archive.failures == 0 ? kExitSuccess : kExitItemsFailed;
}

int ExtractCommand(int argc, char** argv) {
  CommandOptions options;
  if (!options.Parse(argc, argv, true)) return Usage("extract");
  const bool interactive = Interactive();
  TerminalPrompt prompt;
  CommandArchive archive(interactive);
  archive.SetPrompt(&prompt);
  if (!OpenForReading(archive, options.archive, options.passwordFile)) return kExitNotOpened;
  archive.BaseDir = za::Utf16FromUtf8(options.folder);
  archive.Options.CreateDirs = options.createDirs;
  archive.ExtractCorruptedFiles = options.keepCorrupted;
  // Nobody can answer the overwrite question: keep existing files.
  archive.Options.OverwriteMode =
      options.overwrite == za::omPrompt && !interactive ? za::omNever : options.overwrite;
  ProgressBar bar(stderr);
  if (interactive) {
    archive.OnOverallProgress = [&bar](za::TComponent*, double progress, za::TZAProcessOperation,
                                       za::TZAProgressPhase phase,
                                       bool&) { bar.Show(progress, phase == za::ppEnd); };
  }
  archive.OnFileProgress = [&archive](za::TComponent*, const std::u16string& name, double,
                                      za::TZAProcessOperation, za::TZAProgressPhase phase, bool&) {
    if (phase == za::ppEnd && archive.ItemSkipped)
      std::fprintf(stderr, "zipread: %s: skipped at the password request\n",
                   DisplayName(name).c_str());
  };
  try {
    archive.ExtractByMask(options.mask, options.attributes, options.exclude);
  } catch (const za::Exception& e) {
    std::fprintf(stderr, "zipread: %s\n", e.what());
    return kExitItemsFailed;
  }
  archive.Close();
  const bool allWritten = archive.failures == 0 && !archive.OperationCancelled &&
                          archive.WrittenCount == archive.SelectedCount;
  return allWritten ? kExitSuccess : kExitItemsFailed;
}

}  // namespace zipread
