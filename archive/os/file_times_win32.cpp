// Times under Windows' own time-zone rules: the zone's rules for each year,
// as the system keeps them, not the C runtime's idea of the zone.
#include <windows.h>

#include <map>
#include <mutex>

#include "archive/os/file_times.h"
#include "archive/os/win32_boundary.h"

namespace za {
namespace {

// 100 ns intervals between 1601-01-01 (FILETIME) and 1970-01-01 (time_t).
constexpr int64_t kUnixEpochInFileTime = 116444736000000000;
constexpr int64_t kFileTimeUnitsPerSecond = 10000000;

// The current zone's rules in force in a year. The system reads them from
// the registry, so each year's are asked for once.
bool ZoneRulesOf(WORD year, TIME_ZONE_INFORMATION& rules) {
  static std::mutex lock;
  static std::map<WORD, TIME_ZONE_INFORMATION> known;
  std::lock_guard<std::mutex> guard(lock);
  auto found = known.find(year);
  if (found == known.end()) {
    TIME_ZONE_INFORMATION asked{};
    if (!::GetTimeZoneInformationForYear(year, nullptr, &asked) &&
        ::GetTimeZoneInformation(&asked) == TIME_ZONE_ID_INVALID)
      return false;
    found = known.emplace(year, asked).first;
  }
  rules = found->second;
  return true;
}

SYSTEMTIME SystemTimeOf(const std::tm& local) {
  SYSTEMTIME time{};
  time.wYear = static_cast<WORD>(local.tm_year + 1900);
  time.wMonth = static_cast<WORD>(local.tm_mon + 1);
  time.wDay = static_cast<WORD>(local.tm_mday);
  time.wHour = static_cast<WORD>(local.tm_hour);
  time.wMinute = static_cast<WORD>(local.tm_min);
  time.wSecond = static_cast<WORD>(local.tm_sec);
  return time;
}

bool UtcFileTimeOf(const std::tm& local, FILETIME& utc) {
  // SYSTEMTIME starts with 1601 and ends with 30827.
  if (local.tm_year + 1900 < 1601 || local.tm_year + 1900 > 30827) return false;
  const SYSTEMTIME localTime = SystemTimeOf(local);
  TIME_ZONE_INFORMATION rules;
  SYSTEMTIME utcTime;
  return ZoneRulesOf(localTime.wYear, rules) &&
         ::TzSpecificLocalTimeToSystemTime(&rules, &localTime, &utcTime) &&
         ::SystemTimeToFileTime(&utcTime, &utc);
}

}  // namespace

bool LocalTimeToUtc(const std::tm& local, time_t& utc) {
  FILETIME fileTime;
  if (!UtcFileTimeOf(local, fileTime)) return false;
  const int64_t units =
      (static_cast<int64_t>(fileTime.dwHighDateTime) << 32) | fileTime.dwLowDateTime;
  const int64_t sinceEpoch = units - kUnixEpochInFileTime;
  // Whole seconds, rounded down also before 1970.
  utc = static_cast<time_t>(sinceEpoch / kFileTimeUnitsPerSecond -
                            (sinceEpoch % kFileTimeUnitsPerSecond < 0 ? 1 : 0));
  return true;
}

bool SetModificationTime(TNativeFile file, uint16_t dosDate, uint16_t dosTime) {
  std::tm local{};
  FILETIME written;
  if (!LocalTimeOfDos(dosDate, dosTime, local) || !UtcFileTimeOf(local, written)) return false;
  if (::SetFileTime(file, nullptr, nullptr, &written)) return true;
  SetErrnoFromLastError();
  return false;
}

int32_t FileAgeDos(const std::string& path) {
  const std::wstring wide = WidePath(path);
  WIN32_FILE_ATTRIBUTE_DATA data;
  SYSTEMTIME utcTime, localTime;
  TIME_ZONE_INFORMATION rules;
  if (wide.empty() || !::GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data) ||
      !::FileTimeToSystemTime(&data.ftLastWriteTime, &utcTime) ||
      !ZoneRulesOf(utcTime.wYear, rules) ||
      !::SystemTimeToTzSpecificLocalTime(&rules, &utcTime, &localTime))
    return -1;
  std::tm local{};
  local.tm_year = localTime.wYear - 1900;
  local.tm_mon = localTime.wMonth - 1;
  local.tm_mday = localTime.wDay;
  local.tm_hour = localTime.wHour;
  local.tm_min = localTime.wMinute;
  local.tm_sec = localTime.wSecond;
  return DosStampOfLocalTime(local);
}

}  // namespace za
