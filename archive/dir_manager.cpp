#include "archive/dir_manager.h"

#include "archive/archiver.h"
#include "archive/errors.h"

namespace za {

TZADirManager::TZADirManager(TStream& stream, TZABaseArchiver& component, bool newArchive)
    : stream_(stream), component_(component), newArchive_(newArchive) {
  ResetDirectory();
  if (newArchive_) component_.VolumeNumberInfo.FirstVolume = true;
}

void TZADirManager::ResetDirectory() {
  items_.ClearItems();
  endRecord_ = TEndRecord{};
  ArchiveComment.clear();
}

bool TZADirManager::FindEndRecord(TEndRecord& target, int64_t& position) {
  target = TEndRecord{};
  position = -1;
  return false;
}

void TZADirManager::ReadDirectory() { RebuildDirectory(); }

void TZADirManager::RebuildDirectory() {
  throw EZAException::CreateByCode(neScanInvalidArchive, nullptr);
}

int64_t TZADirManager::FindLocalHeader(int64_t) { return -1; }

bool TZADirManager::FindDataDescriptor(int64_t, TDataDescriptor&) { return false; }

}  // namespace za
