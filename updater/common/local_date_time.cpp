// A local date and time written as YYYY-MM-DD hh:mm:ss.
#include "updater/common/local_date_time.h"

#include <cstdio>

namespace tervane {

std::string formatDateTime(const LocalDateTime& m) {
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", m.year, m.month, m.day, m.hour,
                m.minute, m.second);
  return text;
}

}  // namespace tervane
