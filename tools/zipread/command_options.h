#pragma once

#include <cstdint>
#include <string>

#include "archive/types.h"

namespace zipread {

// Exit statuses shared by the commands.
constexpr int kExitSuccess = 0;
constexpr int kExitItemsFailed = 1;
constexpr int kExitNotOpened = 2;
constexpr int kExitUsage = 64;

// The options of "test" and "extract". Parse answers false for a usage error.
struct CommandOptions {
  std::string archive;
  std::u16string mask = u"*.*";
  int32_t attributes = za::kDefaultSearchAttr;  // decimal or 0x hex on the command line
  std::u16string exclude;
  std::string passwordFile;  // its first line is the password; empty: none given
  // extract only
  std::string folder = ".";
  za::TZAOverwriteMode overwrite = za::omAlways;
  bool createDirs = true;
  bool keepCorrupted = false;
  bool help = false;  // --help: nothing else matters

  bool Parse(int argc, char** argv, bool extracting);
};

}  // namespace zipread
