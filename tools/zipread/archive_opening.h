#pragma once

#include <string>

#include "archive/archiver.h"

namespace zipread {

// Opens the archive at path (as given on the command line) for reading only.
// False, with "zipread: PATH: why" on stderr, when there is no such file or
// the reader cannot open it; a missing file is never created.
bool OpenReadOnly(za::TZipArchive& archive, const std::string& path);

}  // namespace zipread
