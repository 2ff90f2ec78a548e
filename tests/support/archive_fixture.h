#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "archive/archiver.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_writer.h"

namespace za::test {

// An archive built in memory, written to a temporary folder and opened, with
// an empty target folder beside it.
class ArchiveFixture {
 public:
  explicit ArchiveFixture(const Bytes& archiveBytes);
  explicit ArchiveFixture(const ZipWriter& writer) : ArchiveFixture(writer.Build().bytes) {}

  TZipArchive& Archive() { return *archive_; }
  const std::filesystem::path& Target() const { return target_; }
  std::filesystem::path TargetFile(const std::string& name) const { return target_ / name; }
  const TempDir& Dir() const { return dir_; }

  // ExtractByMask with the updater's arguments: every item.
  void ExtractAll();
  // Names (relative, "/" separated) of every file and folder below the target.
  std::vector<std::string> TargetEntries() const;

 private:
  TempDir dir_;
  std::filesystem::path target_;
  std::unique_ptr<TZipArchive> archive_;
};

}  // namespace za::test
