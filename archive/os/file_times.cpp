#include "archive/os/file_times.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>

namespace za {
namespace {

constexpr int kDosEpochYear = 1980;
constexpr int kDosLastYear = 2107;

}  // namespace

int32_t DosStamp(uint16_t dosDate, uint16_t dosTime) {
  return static_cast<int32_t>((static_cast<uint32_t>(dosDate) << 16) | dosTime);
}

bool SetModificationTime(int fd, uint16_t dosDate, uint16_t dosTime) {
  const int month = (dosDate >> 5) & 0x0F, day = dosDate & 0x1F;
  const int hour = dosTime >> 11, minute = (dosTime >> 5) & 0x3F, second = (dosTime & 0x1F) * 2;
  if (month < 1 || month > 12 || day < 1 || hour > 23 || minute > 59 || second > 59) return false;
  std::tm local{};
  local.tm_year = kDosEpochYear + (dosDate >> 9) - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  local.tm_isdst = -1;  // the rules of the date itself decide
  const time_t seconds = std::mktime(&local);
  if (seconds == static_cast<time_t>(-1)) return false;
  const timespec times[2] = {{0, UTIME_OMIT}, {seconds, 0}};
  return ::futimens(fd, times) == 0;
}

bool SetModificationTime(int fd, int64_t unixSeconds) {
  const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(unixSeconds), 0}};
  return ::futimens(fd, times) == 0;
}

int32_t FileAgeDos(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return -1;
  std::tm local{};
  if (::localtime_r(&st.st_mtime, &local) == nullptr) return -1;
  const int year = local.tm_year + 1900;
  if (year < kDosEpochYear || year > kDosLastYear) return -1;
  const auto date = static_cast<uint16_t>(((year - kDosEpochYear) << 9) |
                                          ((local.tm_mon + 1) << 5) | local.tm_mday);
  const auto time =
      static_cast<uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
  return DosStamp(date, time);
}

}  // namespace za
