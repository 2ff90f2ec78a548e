#pragma once

#include <cstdio>

#include "archive/archiver.h"

namespace zipread {

// Writes the items of an open archive in directory order: one line per item
// and a total, like "unzip -l"; or, with json, one JSON object.
void ListArchive(const za::TZipArchive& archive, bool json, std::FILE* out);

}  // namespace zipread
