#pragma once

#include <string>

namespace tervane {

// A moment of the local clock, to the second.
struct LocalDateTime {
  int year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// "yyyy-mm-dd hh:mm:ss", the form of the log record and of the stamp.
std::string formatDateTime(const LocalDateTime& moment);

}  // namespace tervane
