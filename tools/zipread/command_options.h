#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "archive/types.h"

namespace zipread {

// Exit statuses shared by the commands.
constexpr int kExitSuccess = 0;
constexpr int kExitItemsFailed = 1;
constexpr int kExitNotOpened = 2;
constexpr int kExitNothingMatched = 11;  // a name or mask given matches no item, as unzip
constexpr int kExitUsage = 64;

// What is wrong with an option the command does not know, with a hint where
// an unzip user would have typed it.
std::string UnknownOptionProblem(const std::string& option);

// The options of "list". Parse answers the usage problem in words, or
// nothing when the arguments are sound.
struct ListOptions {
  std::string archive;
  bool json = false;
  bool help = false;  // --help: nothing else matters

  std::string Parse(int argc, char** argv);
};

// The options of "test" and "extract". Parse answers the usage problem in
// words, or nothing when the arguments are sound.
struct CommandOptions {
  std::string archive;
  // --mask values and the names after the archive; none: every item.
  std::vector<std::u16string> masks;
  int32_t attributes = za::kDefaultSearchAttr;  // decimal or 0x hex on the command line
  std::u16string exclude;
  std::string passwordFile;  // its first line is the password; empty: none given
  bool quiet = false;        // test only: failures and the closing line only
  // extract only
  std::string folder = ".";
  // Asked on a terminal; without one the existing file is kept.
  za::TZAOverwriteMode overwrite = za::omPrompt;
  bool createDirs = true;
  bool keepCorrupted = false;
  bool help = false;  // --help: nothing else matters

  std::string Parse(int argc, char** argv, bool extracting);
};

}  // namespace zipread
