#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>

#include "archive/os/file_times.h"
#include "archive/os/local_time_rule.h"

namespace za {
namespace {

constexpr int64_t kSecondsPerDay = 86400;

// The local time zone's offset from UTC at an instant, in seconds east.
bool LocalOffsetAt(time_t instant, int64_t& offset) {
  std::tm local{};
  if (::localtime_r(&instant, &local) == nullptr) return false;
  offset = local.tm_gmtoff;
  return true;
}

bool SameLocalTime(time_t instant, const std::tm& wanted) {
  std::tm local{};
  return ::localtime_r(&instant, &local) != nullptr && local.tm_year == wanted.tm_year &&
         local.tm_mon == wanted.tm_mon && local.tm_mday == wanted.tm_mday &&
         local.tm_hour == wanted.tm_hour && local.tm_min == wanted.tm_min &&
         local.tm_sec == wanted.tm_sec;
}

}  // namespace

// mktime would do, but it checks the zone file again on every call (a stat
// per extracted file); localtime_r reads the zone once per process.
bool LocalTimeToUtc(const std::tm& local, time_t& utc) {
  int64_t instant = 0;
  const bool known = InstantOfLocalTime(
      SecondsAsIfUtc(local), kSecondsPerDay,
      [](int64_t at, int64_t& offset) { return LocalOffsetAt(static_cast<time_t>(at), offset); },
      [&local](int64_t at) { return SameLocalTime(static_cast<time_t>(at), local); }, instant);
  utc = static_cast<time_t>(instant);
  return known;
}

bool SetModificationTime(TNativeFile fd, uint16_t dosDate, uint16_t dosTime) {
  std::tm local{};
  time_t seconds = 0;
  if (!LocalTimeOfDos(dosDate, dosTime, local) || !LocalTimeToUtc(local, seconds)) return false;
  const timespec times[2] = {{0, UTIME_OMIT}, {seconds, 0}};
  return ::futimens(fd, times) == 0;
}

int32_t FileAgeDos(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return -1;
  std::tm local{};
  if (::localtime_r(&st.st_mtime, &local) == nullptr) return -1;
  return DosStampOfLocalTime(local);
}

}  // namespace za
