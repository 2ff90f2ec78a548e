#pragma once

#include <memory>
#include <string>
#include <vector>

#include "archive/archiver.h"
#include "archive/format/dir_array.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_writer.h"

namespace za::test {

// Writes bytes to dir/fileName and opens them with a new component.
std::unique_ptr<TZipArchive> OpenBytes(const TempDir& dir, const Bytes& bytes,
                                       const std::string& fileName = "test.zip");

// The open archive's item list.
const TZADirArray& ItemsOf(const TZipArchive& archive);
std::vector<std::u16string> NamesOf(const TZipArchive& archive);

std::u16string U16(const std::string& utf8);

}  // namespace za::test
