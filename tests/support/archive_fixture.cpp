#include "tests/support/archive_fixture.h"

#include <algorithm>

#include "archive/os/unicode.h"
#include "tests/support/open_archive.h"

namespace za::test {

ArchiveFixture::ArchiveFixture(const Bytes& archiveBytes)
    : target_(dir_ / "target"), archive_(OpenBytes(dir_, archiveBytes)) {
  std::filesystem::create_directory(target_);
  archive_->BaseDir = Utf16FromUtf8(Utf8Path(target_));
}

void ArchiveFixture::ExtractAll() { archive_->ExtractByMask(u"*.*", kDefaultSearchAttr, u""); }

std::vector<std::string> ArchiveFixture::TargetEntries() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(target_))
    names.push_back(std::filesystem::relative(entry.path(), target_).generic_string() +
                    (entry.is_directory() ? "/" : ""));
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace za::test
