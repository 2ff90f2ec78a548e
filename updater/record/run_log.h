#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace tervane {

inline constexpr char kRunLogFile[] = "TervaneUpdater.log";  // in the download folder

// What the runs of the updater did, one line per step, each opened by its
// local time: appended to the installation's log file, which is kept to a
// bounded size (the oldest lines go first), and echoed where asked. The log
// never stops an update: a file that cannot be written is passed over.
class RunLog {
 public:
  static constexpr int64_t kLargestFile = 512 * 1024;

  explicit RunLog(int64_t largestFile = kLargestFile) : largestFile_(largestFile) {}

  void echoTo(std::ostream& out) { echo_ = &out; }
  // From now on the lines go to `path` (never through a link), starting with
  // those recorded before the installation was known.
  void keepIn(const std::string& path);
  // Records `text`; its line breaks become " | ".
  void record(const std::string& time, const std::string& text);

 private:
  void append(const std::string& lines);

  int64_t largestFile_;
  std::ostream* echo_ = nullptr;
  std::string path_;
  std::string pending_;
};

}  // namespace tervane
