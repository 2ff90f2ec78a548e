// Times under Windows' own time-zone rules: the zone's rules for each year,
// as the system keeps them, not the C runtime's idea of the zone. Only the
// conversion from UTC to local time is asked of the system; the way back is
// found from it, so both directions agree, as on POSIX systems.
#include <windows.h>

#include <map>
#include <mutex>

#include "archive/os/file_times.h"
#include "archive/os/local_time_rule.h"
#include "archive/os/win32_boundary.h"

namespace za {
namespace {

// 100 ns intervals between 1601-01-01 (FILETIME) and 1970-01-01 (time_t).
constexpr int64_t kUnixEpochInFileTime = 116444736000000000;
constexpr int64_t kFileTimeUnitsPerSecond = 10000000;
constexpr int64_t kFileTimeUnitsPerDay = 86400 * kFileTimeUnitsPerSecond;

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

int64_t UnitsOf(const FILETIME& time) {
  return static_cast<int64_t>((static_cast<uint64_t>(time.dwHighDateTime) << 32) |
                              time.dwLowDateTime);
}

FILETIME FileTimeOf(int64_t units) {
  FILETIME time;
  time.dwLowDateTime = static_cast<DWORD>(static_cast<uint64_t>(units));
  time.dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(units) >> 32);
  return time;
}

// The local time at a UTC instant (100 ns units since 1601), under the
// zone's rules for the instant's year.
bool LocalTimeAt(int64_t utcUnits, SYSTEMTIME& local) {
  const FILETIME utcTime = FileTimeOf(utcUnits);
  SYSTEMTIME utc;
  TIME_ZONE_INFORMATION rules;
  return utcUnits >= 0 && ::FileTimeToSystemTime(&utcTime, &utc) && ZoneRulesOf(utc.wYear, rules) &&
         ::SystemTimeToTzSpecificLocalTime(&rules, &utc, &local);
}

// The zone's offset from UTC at an instant, in 100 ns units east.
bool LocalOffsetAt(int64_t utcUnits, int64_t& offset) {
  SYSTEMTIME local;
  FILETIME asIfUtc;
  if (!LocalTimeAt(utcUnits, local) || !::SystemTimeToFileTime(&local, &asIfUtc)) return false;
  offset = UnitsOf(asIfUtc) - utcUnits;
  return true;
}

bool SameLocalTime(int64_t utcUnits, const std::tm& wanted) {
  SYSTEMTIME local;
  return LocalTimeAt(utcUnits, local) && local.wYear == wanted.tm_year + 1900 &&
         local.wMonth == wanted.tm_mon + 1 && local.wDay == wanted.tm_mday &&
         local.wHour == wanted.tm_hour && local.wMinute == wanted.tm_min &&
         local.wSecond == wanted.tm_sec;
}

// The UTC instant of a local time, the system telling the zone's offsets.
bool UtcUnitsOf(const std::tm& local, int64_t& utc) {
  // SYSTEMTIME starts with 1601 and ends with 30827.
  if (local.tm_year + 1900 < 1601 || local.tm_year + 1900 > 30827) return false;
  const int64_t asIfUtc = SecondsAsIfUtc(local) * kFileTimeUnitsPerSecond + kUnixEpochInFileTime;
  return InstantOfLocalTime(
      asIfUtc, kFileTimeUnitsPerDay, LocalOffsetAt,
      [&local](int64_t at) { return SameLocalTime(at, local); }, utc);
}

}  // namespace

bool LocalTimeToUtc(const std::tm& local, time_t& utc) {
  int64_t units = 0;
  if (!UtcUnitsOf(local, units)) return false;
  const int64_t sinceEpoch = units - kUnixEpochInFileTime;
  // Whole seconds, rounded down also before 1970.
  utc = static_cast<time_t>(sinceEpoch / kFileTimeUnitsPerSecond -
                            (sinceEpoch % kFileTimeUnitsPerSecond < 0 ? 1 : 0));
  return true;
}

bool SetModificationTime(TNativeFile file, uint16_t dosDate, uint16_t dosTime) {
  std::tm local{};
  int64_t units = 0;
  if (!LocalTimeOfDos(dosDate, dosTime, local) || !UtcUnitsOf(local, units)) return false;
  const FILETIME written = FileTimeOf(units);
  if (::SetFileTime(file, nullptr, nullptr, &written)) return true;
  SetErrnoFromLastError();
  return false;
}

int32_t FileAgeDos(const std::string& path) {
  const std::wstring wide = WidePath(path);
  WIN32_FILE_ATTRIBUTE_DATA data;
  SYSTEMTIME localTime;
  if (wide.empty() || !::GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data) ||
      !LocalTimeAt(UnitsOf(data.ftLastWriteTime), localTime))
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
