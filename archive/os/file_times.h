#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "archive/os/native_file.h"

namespace za {

// The UTC time of a local date and time (tm_year, tm_mon, tm_mday, tm_hour,
// tm_min, tm_sec are read), under the rules of the process's time zone on
// that date (on Windows, the system's rules for the zone and year). False
// when the system cannot convert it.
bool LocalTimeToUtc(const std::tm& local, time_t& utc);

// MS-DOS date and time as one number: date x 65,536 + time.
int32_t DosStamp(uint16_t dosDate, uint16_t dosTime);

// The local date and time a DOS date and time stand for (tm_year, tm_mon,
// tm_mday, tm_hour, tm_min, tm_sec set). False when they are no valid time.
bool LocalTimeOfDos(uint16_t dosDate, uint16_t dosTime, std::tm& local);

// The DOS stamp of a local date and time; -1 when it has no DOS form
// (before 1980, after 2107).
int32_t DosStampOfLocalTime(const std::tm& local);

// Sets an open file's modification time to a DOS date and time read as local
// time; its access time is left alone. False when the stamp is not a valid
// time or the system refuses.
bool SetModificationTime(TNativeFile file, uint16_t dosDate, uint16_t dosTime);

// The file's last modification time in local time as a DOS stamp; -1 when the
// file cannot be read or its time has no DOS form (before 1980, after 2107).
int32_t FileAgeDos(const std::string& path);

}  // namespace za
