#include "archive/replacement_file.h"

#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <random>

#include "archive/os/file_attributes.h"
#include "archive/os/files.h"
#include "archive/os/unicode.h"

namespace za {
namespace {

constexpr char kTemporaryPrefix[] = ".za-extract-";
constexpr char kTemporarySuffix[] = ".tmp";

}  // namespace

TReplacementFile::TReplacementFile(std::string target, std::string temporaryPath)
    : target_(std::move(target)), temporaryPath_(std::move(temporaryPath)) {}

// A hidden name that no archive item is likely to have. Should an item have
// it all the same, the name is only ever taken while free (O_EXCL, linkat,
// CREATE_NEW): the item's file is left alone and another name tried.
std::string TReplacementFile::TemporaryName() {
  static std::atomic<uint32_t> counter{0};
  thread_local std::mt19937 random{std::random_device{}()};
  char name[64];
  std::snprintf(name, sizeof name, "%s%08x-%u%s", kTemporaryPrefix, static_cast<unsigned>(random()),
                counter.fetch_add(1), kTemporarySuffix);
  return name;
}

bool TReplacementFile::ApplyAttributes(uint32_t attributes, int unixPermissions) {
  if (createdPermissions_ >= 0 &&
      createdPermissions_ == CreationPermissionsOf(attributes, unixPermissions)) {
    attributesApplied_ = true;
    return true;
  }
  attributesApplied_ = za::ApplyAttributes(stream_->Handle(), attributes, unixPermissions);
  return attributesApplied_;
}

bool TReplacementFile::TakePermissionsOf(const std::string& replacedPath) {
  createdPermissions_ = -1;
  return CarryOverPermissions(stream_->Handle(), replacedPath);
}

bool TReplacementFile::OnRemovableDrive() const {
  static std::mutex cacheLock;
  static std::string lastFolder;
  static bool lastAnswer = false;
  static std::map<uint64_t, bool> removableByVolume;
  const std::string folder = FolderOf(target_);
  {
    std::lock_guard<std::mutex> lock(cacheLock);
    if (!lastFolder.empty() && folder == lastFolder) return lastAnswer;
  }
  uint64_t volume = 0;
  if (!VolumeOfFile(volume)) return false;
  std::lock_guard<std::mutex> lock(cacheLock);
  auto known = removableByVolume.find(volume);
  if (known == removableByVolume.end()) {
    const bool removable = IsOnRemovableDrive(Utf16FromUtf8(stream_->Path()));
    known = removableByVolume.emplace(volume, removable).first;
  }
  lastFolder = folder;
  lastAnswer = known->second;
  return lastAnswer;
}

}  // namespace za
