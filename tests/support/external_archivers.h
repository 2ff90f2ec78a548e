#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include "tests/support/shell.h"

namespace za::test {

// The archivers we did not write, used to make archives at run time. Each
// packs the contents of folder (recursively, with relative names) into a new
// archive at zipPath and raises std::runtime_error when the tool fails.
enum class ExternalArchiver { InfoZip, SevenZip, BsdTar, PythonZipfile };
const char* NameOf(ExternalArchiver archiver);
void PackFolder(ExternalArchiver archiver, const std::filesystem::path& folder,
                const std::filesystem::path& zipPath);

// Puts stubLength bytes of a self-extractor's code in front of the archive
// at zipPath, as a stub is prepended, without changing any of its offsets.
void PrependStub(const std::filesystem::path& zipPath, size_t stubLength);

}  // namespace za::test
