#pragma once

#include <string>

#include "archive/archiver.h"

namespace zipread {

// Opens the archive at path (as given on the command line) for reading only.
// False, with "zipread: PATH: why" on stderr, when there is no such file or
// the reader cannot open it; a missing file is never created. An archive
// whose item list had to be rebuilt by scanning it opens, with a warning.
bool OpenReadOnly(za::TZipArchive& archive, const std::string& path);

// Whether the open archive's item list was rebuilt by scanning it: the
// archive is damaged, whatever becomes of its items.
bool DirectoryRebuilt(const za::TZipArchive& archive);

}  // namespace zipread
