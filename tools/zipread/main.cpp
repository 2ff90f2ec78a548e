// zipread: the command-line front end of the archive reader.
#include <cstdio>
#include <string>
#include <vector>

#include "archive/archiver.h"
#include "tools/zipread/archive_opening.h"
#include "tools/zipread/command_options.h"
#include "tools/zipread/console.h"
#include "tools/zipread/item_commands.h"
#include "tools/zipread/list_command.h"
#include "tools/zipread/terminal_prompt.h"
#include "tools/zipread/usage.h"

namespace {

int List(const std::string& path, bool json) {
  zipread::TerminalPrompt prompt;
  za::TZipArchive archive;
  archive.SetPrompt(&prompt);
  if (!zipread::OpenReadOnly(archive, path)) return zipread::kExitNotOpened;
  // One buffered output for the whole listing, also on a terminal.
  std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
  zipread::ListArchive(archive, json, stdout);
  archive.Close();
  return zipread::kExitSuccess;
}

}  // namespace

int main(int nativeCount, char** nativeArguments) {
  zipread::PrepareStandardStreams();
  // argv[0] stays the program's own, the rest are the UTF-8 arguments.
  std::vector<std::string> arguments = zipread::Utf8Arguments(nativeCount, nativeArguments);
  std::vector<char*> argvStorage{nativeArguments[0]};
  for (std::string& argument : arguments) argvStorage.push_back(argument.data());
  argvStorage.push_back(nullptr);
  const int argc = static_cast<int>(argvStorage.size()) - 1;
  char** argv = argvStorage.data();
  if (argc < 2) return zipread::UsageError("", "no command given");
  const std::string command = argv[1];
  if (command == "--help") return zipread::Help("");
  if (command == "--version") return zipread::Version();
  if (command == "list") {
    zipread::ListOptions options;
    const std::string problem = options.Parse(argc - 2, argv + 2);
    if (!problem.empty()) return zipread::UsageError("list", problem);
    if (options.help) return zipread::Help("list");
    return List(options.archive, options.json);
  }
  if (command == "test") return zipread::TestCommand(argc - 2, argv + 2);
  if (command == "extract") return zipread::ExtractCommand(argc - 2, argv + 2);
  if (!command.empty() && command[0] == '-')
    return zipread::UsageError("", zipread::UnknownOptionProblem(command));
  return zipread::UsageError("", "unknown command " + command);
}
