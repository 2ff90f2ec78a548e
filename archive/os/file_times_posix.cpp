#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>

#include "archive/os/file_times.h"

namespace za {
namespace {

constexpr int64_t kSecondsPerDay = 86400;

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t year, int month, int day) {
  year -= month <= 2;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t yearOfEra = year - era * 400;
  const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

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
// per extracted file); localtime_r reads the zone once per process. The
// offsets in force a day before and a day after the date are tried, so each
// date gets the rules in force on it, summer time included. A local time that
// a change to summer time skips is read with the offset of before the change;
// one that the change back repeats is read as its first occurrence.
bool LocalTimeToUtc(const std::tm& local, time_t& utc) {
  const int64_t asIfUtc =
      DaysFromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) * kSecondsPerDay +
      local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
  int64_t offsetBefore = 0, offsetAfter = 0;
  if (!LocalOffsetAt(static_cast<time_t>(asIfUtc - kSecondsPerDay), offsetBefore) ||
      !LocalOffsetAt(static_cast<time_t>(asIfUtc + kSecondsPerDay), offsetAfter))
    return false;
  const auto before = static_cast<time_t>(asIfUtc - offsetBefore);
  const auto after = static_cast<time_t>(asIfUtc - offsetAfter);
  if (before == after || SameLocalTime(std::min(before, after), local)) {
    utc = std::min(before, after);
  } else if (SameLocalTime(std::max(before, after), local)) {
    utc = std::max(before, after);
  } else {
    utc = before;  // skipped
  }
  return true;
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
