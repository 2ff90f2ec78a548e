#include "archive/os/file_times.h"

namespace za {
namespace {

constexpr int kDosEpochYear = 1980;
constexpr int kDosLastYear = 2107;

}  // namespace

int32_t DosStamp(uint16_t dosDate, uint16_t dosTime) {
  return static_cast<int32_t>((static_cast<uint32_t>(dosDate) << 16) | dosTime);
}

bool LocalTimeOfDos(uint16_t dosDate, uint16_t dosTime, std::tm& local) {
  const int month = (dosDate >> 5) & 0x0F, day = dosDate & 0x1F;
  const int hour = dosTime >> 11, minute = (dosTime >> 5) & 0x3F, second = (dosTime & 0x1F) * 2;
  if (month < 1 || month > 12 || day < 1 || hour > 23 || minute > 59 || second > 59) return false;
  local = std::tm{};
  local.tm_year = kDosEpochYear + (dosDate >> 9) - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  return true;
}

int32_t DosStampOfLocalTime(const std::tm& local) {
  const int year = local.tm_year + 1900;
  if (year < kDosEpochYear || year > kDosLastYear) return -1;
  const auto date = static_cast<uint16_t>(((year - kDosEpochYear) << 9) |
                                          ((local.tm_mon + 1) << 5) | local.tm_mday);
  const auto time =
      static_cast<uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
  return DosStamp(date, time);
}

}  // namespace za
