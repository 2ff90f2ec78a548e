#include "archive/os/replacement_file.h"

#include <atomic>
#include <cstdio>
#include <random>

#include "archive/os/file_attributes.h"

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
  attributesApplied_ = za::ApplyAttributes(stream_->Handle(), attributes, unixPermissions);
  return attributesApplied_;
}

}  // namespace za
