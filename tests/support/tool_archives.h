#pragma once

#include <filesystem>
#include <string>

namespace za::test {

// Archives that other archivers made, and what such tools said of them, kept
// for a run that cannot start those tools: the Windows build, run under Wine
// on a host that has them. The folder TERVANE_TOOL_ARCHIVES names holds the
// copies: a run where the tools work (the host's own tests, run first) keeps
// a copy of each file there under its key, and a Windows run reads it back.

// Copies file to key when the folder is named; nothing otherwise.
void KeepToolArchive(const std::string& key, const std::filesystem::path& file);

// The kept copy of key; empty when there is none.
std::filesystem::path KeptToolArchive(const std::string& key);

// Why a test that needs a kept copy skips.
inline constexpr char kNoKeptToolArchive[] =
    "needs an archive made by another archiver on the host: run the host's tests first with "
    "TERVANE_TOOL_ARCHIVES naming a folder, then this run with the same folder";

}  // namespace za::test
