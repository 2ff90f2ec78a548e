#pragma once

#include <algorithm>
#include <cstdint>

namespace za {

// The instant a local time stands for, found from the zone's offsets a day
// before and a day after it, so that each date gets the rules in force on
// it, summer time included. A local time that a change to summer time skips
// is read with the offset of before the change; one that the change back
// repeats is read as its first occurrence. Instants count the clock's own
// units: asIfUtc is the local time read as UTC, day is a day's length,
// offsetAt(instant, offset) gives the zone's offset east of UTC at an
// instant, and showsLocalTime(instant) tells whether the instant is the
// wanted local time. False when an offset cannot be had.
template <typename OffsetAt, typename ShowsLocalTime>
bool InstantOfLocalTime(int64_t asIfUtc, int64_t day, OffsetAt offsetAt,
                        ShowsLocalTime showsLocalTime, int64_t& utc) {
  int64_t offsetBefore = 0, offsetAfter = 0;
  if (!offsetAt(asIfUtc - day, offsetBefore) || !offsetAt(asIfUtc + day, offsetAfter)) return false;
  const int64_t before = asIfUtc - offsetBefore;
  const int64_t after = asIfUtc - offsetAfter;
  if (before == after || showsLocalTime(std::min(before, after))) {
    utc = std::min(before, after);
  } else if (showsLocalTime(std::max(before, after))) {
    utc = std::max(before, after);
  } else {
    utc = before;  // skipped
  }
  return true;
}

}  // namespace za
