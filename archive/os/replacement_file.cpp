#include "archive/os/replacement_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <map>
#include <mutex>
#include <random>
#include <string_view>

#include "archive/errors.h"
#include "archive/os/files.h"
#include "archive/os/unicode.h"

namespace za {
namespace {

constexpr int kNameAttempts = 100;
constexpr mode_t kNewFileMode = 0666;  // narrowed by the umask
constexpr char kTemporaryPrefix[] = ".za-extract-";
constexpr char kTemporarySuffix[] = ".tmp";

std::string FolderOf(const std::string& target) {
  const size_t slash = target.find_last_of('/');
  return slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
}

// A hidden name that no archive item is likely to have.
std::string TemporaryName() {
  static std::atomic<uint32_t> counter{0};
  thread_local std::mt19937 random{std::random_device{}()};
  char name[64];
  std::snprintf(name, sizeof name, "%s%08x-%u%s", kTemporaryPrefix, static_cast<unsigned>(random()),
                counter.fetch_add(1), kTemporarySuffix);
  return name;
}

}  // namespace

std::unique_ptr<TReplacementFile> TReplacementFile::Create(const std::string& target) {
  const std::string folder = FolderOf(target);
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const std::string path = folder + TemporaryName();
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, kNewFileMode);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return nullptr;
    }
    std::unique_ptr<TReplacementFile> file(new TReplacementFile(target, path));
    file->stream_ = std::make_unique<TFileStream>(fd, path);
    return file;
  }
  return nullptr;
}

bool TReplacementFile::IsTemporaryName(const std::string& fileName) {
  const std::string_view name(fileName);
  const std::string_view prefix(kTemporaryPrefix);
  const std::string_view suffix(kTemporarySuffix);
  return name.size() > prefix.size() + suffix.size() && name.substr(0, prefix.size()) == prefix &&
         name.substr(name.size() - suffix.size()) == suffix;
}

TReplacementFile::TReplacementFile(std::string target, std::string temporaryPath)
    : target_(std::move(target)), temporaryPath_(std::move(temporaryPath)) {}

TReplacementFile::~TReplacementFile() {
  stream_.reset();
  if (!committed_) ::unlink(temporaryPath_.c_str());
}

bool TReplacementFile::Flush() { return ::fsync(stream_->Handle()) == 0; }

bool TReplacementFile::OnRemovableDrive() const {
  static std::mutex cacheLock;
  static std::map<dev_t, bool> removableByDevice;
  struct stat st;
  if (::fstat(stream_->Handle(), &st) != 0) return false;
  std::lock_guard<std::mutex> lock(cacheLock);
  const auto known = removableByDevice.find(st.st_dev);
  if (known != removableByDevice.end()) return known->second;
  const bool removable = IsOnRemovableDrive(Utf16FromUtf8(temporaryPath_));
  removableByDevice.emplace(st.st_dev, removable);
  return removable;
}

bool TReplacementFile::Commit() {
  stream_.reset();
  committed_ = ::rename(temporaryPath_.c_str(), target_.c_str()) == 0;
  return committed_;
}

}  // namespace za
